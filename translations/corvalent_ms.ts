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
</TS>
