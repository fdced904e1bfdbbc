<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ms">
<context>
    <name>AppPaths</name>
    <message>
        <source>The folder %1 could not be created: %2</source>
        <translation>Folder %1 tidak dapat dicipta: %2</translation>
    </message>
    <message>
        <source>The folder %1 could not be read: %2</source>
        <translation>Folder %1 tidak dapat dibaca: %2</translation>
    </message>
    <message>
        <source>The temporary folder %1 is not private to this user. Remove it and try again.</source>
        <translation>Folder sementara %1 bukan milik peribadi pengguna ini. Buang folder itu dan cuba lagi.</translation>
    </message>
</context>
<context>
    <name>ByteCount</name>
    <message>
        <source>1 byte</source>
        <translation>1 bait</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 bait</translation>
    </message>
</context>
<context>
    <name>NoReplaceMove</name>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>ProgressCenter</name>
    <message>
        <source>%1 of %2</source>
        <translation>%1 daripada %2</translation>
    </message>
    <message>
        <source>About %1 remaining</source>
        <translation>Kira-kira %1 lagi</translation>
    </message>
</context>
<context>
    <name>SFTPConnectionError</name>
    <message>
        <source>The SFTP server could not create the ZIP archive. Make sure the server has the zip command installed and that you can write to this folder.</source>
        <translation>Pelayan SFTP tidak dapat mencipta arkib ZIP. Pastikan pelayan mempunyai arahan zip dan anda boleh menulis ke folder ini.</translation>
    </message>
    <message>
        <source>The SFTP server could not extract this archive. Make sure the archive is valid and the required archive tool is installed on the server.</source>
        <translation>Pelayan SFTP tidak dapat mengekstrak arkib ini. Pastikan arkib itu sah dan alat arkib yang diperlukan dipasang pada pelayan.</translation>
    </message>
    <message>
        <source>The SFTP server has no ZIP/TAR extraction tool. Install unzip or bsdtar, or enable Python 3 on the server.</source>
        <translation>Pelayan SFTP tiada alat pengekstrakan ZIP/TAR. Pasang unzip atau bsdtar, atau dayakan Python 3 pada pelayan.</translation>
    </message>
    <message>
        <source>This archive was not extracted because it contains paths outside the destination folder.</source>
        <translation>Arkib ini tidak diekstrak kerana ia mengandungi laluan di luar folder destinasi.</translation>
    </message>
</context>
<context>
    <name>Trash</name>
    <message>
        <source>The Trash folder %1 could not be created.</source>
        <translation>Folder Tong Sampah %1 tidak dapat dicipta.</translation>
    </message>
    <message>
        <source>The Trash entry for %1 could not be written: %2</source>
        <translation>Catatan Tong Sampah bagi %1 tidak dapat ditulis: %2</translation>
    </message>
</context>
</TS>
