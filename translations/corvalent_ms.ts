<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ms">
<context>
    <name>AppLanguage</name>
    <message>
        <source>System Default</source>
        <translation>Lalai Sistem</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Bahasa Melayu</source>
        <translation>Bahasa Melayu</translation>
    </message>
</context>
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
    <name>AppTheme</name>
    <message>
        <source>Auto (Follow System)</source>
        <translation>Auto (Ikut Sistem)</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Cerah</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Gelap</translation>
    </message>
    <message>
        <source>Glass</source>
        <translation>Kaca</translation>
    </message>
</context>
<context>
    <name>AppUninstallConfirmation</name>
    <message>
        <source>Uninstall %1?</source>
        <translation>Nyahpasang %1?</translation>
    </message>
    <message numerus="yes">
        <source>Uninstall %n apps?</source>
        <translation>
            <numerusform>Nyahpasang %n aplikasi?</numerusform>
        </translation>
    </message>
    <message>
        <source>Move App to Trash</source>
        <translation>Pindahkan Aplikasi ke Tong Sampah</translation>
    </message>
    <message>
        <source>Move Apps to Trash</source>
        <translation>Pindahkan Aplikasi-aplikasi ke Tong Sampah</translation>
    </message>
    <message>
        <source>This moves only the app file to the Trash, so it can be restored. Your documents, settings, and app-support files stay on this computer.</source>
        <translation>Ini hanya memindahkan fail aplikasi ke Tong Sampah, jadi ia boleh dipulihkan. Dokumen, tetapan dan fail sokongan aplikasi anda kekal pada komputer ini.</translation>
    </message>
</context>
<context>
    <name>AppearancePage</name>
    <message>
        <source>Application theme</source>
        <translation>Tema aplikasi</translation>
    </message>
    <message>
        <source>Clear background</source>
        <translation>Latar belakang jernih</translation>
    </message>
    <message>
        <source>Remove Vivazo or wallpaper so the glass surfaces reveal the desktop behind Corvalent.</source>
        <translation>Buang Vivazo atau kertas dinding supaya permukaan kaca menampakkan desktop di belakang Corvalent.</translation>
    </message>
    <message>
        <source>Glass strength</source>
        <translation>Kekuatan kaca</translation>
    </message>
    <message>
        <source>Lower values make surfaces clearer; higher values give a frostier glass effect.</source>
        <translation>Nilai lebih rendah menjadikan permukaan lebih jernih; nilai lebih tinggi memberikan kesan kaca yang lebih kabur.</translation>
    </message>
    <message>
        <source>Navigation sidebar</source>
        <translation>Bar sisi navigasi</translation>
    </message>
    <message>
        <source>Shared command bar</source>
        <translation>Bar arahan kongsi</translation>
    </message>
    <message>
        <source>Show one command bar above both panes. It follows the active pane.</source>
        <translation>Tunjukkan satu bar arahan di atas kedua-dua panel. Ia mengikut panel yang aktif.</translation>
    </message>
    <message>
        <source>Show command bar</source>
        <translation>Tunjukkan bar arahan</translation>
    </message>
    <message>
        <source>Active tab glow</source>
        <translation>Cahaya tab aktif</translation>
    </message>
    <message>
        <source>Control the soft accent halo behind the selected tab.</source>
        <translation>Kawal lingkaran aksen lembut di belakang tab yang dipilih.</translation>
    </message>
    <message>
        <source>Folder content previews</source>
        <translation>Pratonton kandungan folder</translation>
    </message>
    <message>
        <source>Show a photo, video, or PDF cover from local folders in Icon View. Only visible folders are checked.</source>
        <translation>Tunjukkan kulit foto, video atau PDF daripada folder tempatan dalam Paparan Ikon. Hanya folder yang kelihatan disemak.</translation>
    </message>
    <message>
        <source>Show folder content previews</source>
        <translation>Tunjukkan pratonton kandungan folder</translation>
    </message>
    <message>
        <source>Folder hover preview</source>
        <translation>Pratonton folder semasa dilayang</translation>
    </message>
    <message>
        <source>Show the folder contents pop-up when the pointer rests on a folder.</source>
        <translation>Tunjukkan tetingkap timbul kandungan folder apabila penuding berhenti di atas folder.</translation>
    </message>
    <message>
        <source>Show folder hover preview</source>
        <translation>Tunjukkan pratonton folder semasa dilayang</translation>
    </message>
    <message>
        <source>Selected file contrast</source>
        <translation>Kontras fail dipilih</translation>
    </message>
    <message>
        <source>Adjust how strongly selected files stand out in Icon and Columns views.</source>
        <translation>Laraskan sejauh mana fail yang dipilih menonjol dalam paparan Ikon dan Lajur.</translation>
    </message>
    <message>
        <source>Selected file opacity</source>
        <translation>Kelegapan fail dipilih</translation>
    </message>
    <message>
        <source>Colour each tab</source>
        <translation>Warnakan setiap tab</translation>
    </message>
    <message>
        <source>Give every tab its own accent colour, so it is easier to recognise at a glance.</source>
        <translation>Berikan setiap tab warna aksennya sendiri supaya lebih mudah dikenali sepintas lalu.</translation>
    </message>
    <message>
        <source>Adaptive controls</source>
        <translation>Kawalan adaptif</translation>
    </message>
    <message>
        <source>Navigation icons automatically use dark tones on light surfaces and light tones on dark surfaces.</source>
        <translation>Ikon navigasi menggunakan ton gelap pada permukaan cerah dan ton cerah pada permukaan gelap secara automatik.</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Tunjuk</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Sembunyi</translation>
    </message>
    <message>
        <source>Keep the sidebar visible</source>
        <translation>Kekalkan bar sisi kelihatan</translation>
    </message>
    <message>
        <source>Use the full window width</source>
        <translation>Gunakan lebar penuh tetingkap</translation>
    </message>
</context>
<context>
    <name>ArchiveChecks</name>
    <message>
        <source>the archive listing could not be read</source>
        <translation>senarai arkib tidak dapat dibaca</translation>
    </message>
    <message>
        <source>its contents need %1, more than the %2 free on that disk</source>
        <translation>kandungannya memerlukan %1, lebih daripada %2 yang kosong pada cakera itu</translation>
    </message>
    <message>
        <source>Archive browsing was blocked because %1 links outside the archive.</source>
        <translation>Pelayaran arkib disekat kerana %1 memaut ke luar arkib.</translation>
    </message>
    <message>
        <source>Archive browsing was blocked because %1 is a device, pipe or socket.</source>
        <translation>Pelayaran arkib disekat kerana %1 ialah peranti, paip atau soket.</translation>
    </message>
    <message>
        <source>the archive could not be read; it may be damaged or in a format that cannot be read</source>
        <translation>arkib tidak dapat dibaca; ia mungkin rosak atau dalam format yang tidak dapat dibaca</translation>
    </message>
    <message>
        <source>Extraction was blocked because %1 links outside the archive.</source>
        <translation>Pengekstrakan disekat kerana %1 memaut ke luar arkib.</translation>
    </message>
    <message>
        <source>Extraction was blocked because %1 is a device, pipe or socket.</source>
        <translation>Pengekstrakan disekat kerana %1 ialah peranti, paip atau soket.</translation>
    </message>
    <message>
        <source>The extracted archive could not be inspected.</source>
        <translation>Arkib yang diekstrak tidak dapat diperiksa.</translation>
    </message>
</context>
<context>
    <name>ArchiveEntryRows</name>
    <message>
        <source>Unsafe path</source>
        <translation>Laluan tidak selamat</translation>
    </message>
</context>
<context>
    <name>ArchiveExtraction</name>
    <message>
        <source>The folder %1 could not be removed: %2</source>
        <translation>Folder %1 tidak dapat dibuang: %2</translation>
    </message>
</context>
<context>
    <name>ArchiveInspector</name>
    <message>
        <source>The archive could not be inspected.</source>
        <translation>Arkib tidak dapat diperiksa.</translation>
    </message>
    <message>
        <source>Archive integrity test failed.</source>
        <translation>Ujian integriti arkib gagal.</translation>
    </message>
    <message>
        <source>Archive Inspector cannot read “%1”: it is not an archive, or not of a kind it knows.</source>
        <translation>Pemeriksa Arkib tidak dapat membaca “%1”: ia bukan arkib, atau bukan daripada jenis yang dikenalinya.</translation>
    </message>
    <message>
        <source>“%1” could not be read as an archive.</source>
        <translation>“%1” tidak dapat dibaca sebagai arkib.</translation>
    </message>
</context>
<context>
    <name>ArchiveInspectorPane</name>
    <message>
        <source>Archive Valid</source>
        <translation>Arkib Sah</translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation>Disulitkan</translation>
    </message>
    <message>
        <source>Archive Damaged</source>
        <translation>Arkib Rosak</translation>
    </message>
    <message>
        <source>Choose an archive</source>
        <translation>Pilih arkib</translation>
    </message>
    <message>
        <source>Inspect</source>
        <translation>Periksa</translation>
    </message>
    <message>
        <source>Reading and testing ZIP…</source>
        <translation>Membaca dan menguji ZIP…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
    <message>
        <source>No Archive Selected</source>
        <translation>Tiada Arkib Dipilih</translation>
    </message>
    <message>
        <source>View archive entries and run a non-destructive integrity check.</source>
        <translation>Lihat entri arkib dan jalankan semakan integriti yang tidak mengubah apa-apa.</translation>
    </message>
    <message>
        <source>Choose Archive…</source>
        <translation>Pilih Arkib…</translation>
    </message>
    <message>
        <source>Integrity</source>
        <translation>Integriti</translation>
    </message>
    <message>
        <source>Entries</source>
        <translation>Entri</translation>
    </message>
    <message>
        <source>Expanded Size</source>
        <translation>Saiz Dikembangkan</translation>
    </message>
    <message>
        <source>Unsafe Paths</source>
        <translation>Laluan Tidak Selamat</translation>
    </message>
    <message>
        <source>This archive contains paths that may write outside the extraction folder. Review highlighted entries before extracting.</source>
        <translation>Arkib ini mengandungi laluan yang mungkin menulis di luar folder ekstrak. Semak entri yang diserlahkan sebelum mengekstrak.</translation>
    </message>
    <message>
        <source>Filter archive entries</source>
        <translation>Tapis entri arkib</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Kosongkan</translation>
    </message>
    <message>
        <source>No archive selected</source>
        <translation>Tiada arkib dipilih</translation>
    </message>
    <message>
        <source>Choose an archive to list and verify its contents.</source>
        <translation>Pilih arkib untuk menyenaraikan dan mengesahkan kandungannya.</translation>
    </message>
    <message>
        <source>Check Archive</source>
        <translation>Semak Arkib</translation>
    </message>
    <message>
        <source>%1 shown</source>
        <translation>%1 ditunjukkan</translation>
    </message>
</context>
<context>
    <name>ArchiveTools</name>
    <message>
        <source>%1 could not be started: %2</source>
        <translation>%1 tidak dapat dimulakan: %2</translation>
    </message>
</context>
<context>
    <name>ArchiveWorkspace</name>
    <message>
        <source>The archive format is not supported.</source>
        <translation>Format arkib tidak disokong.</translation>
    </message>
</context>
<context>
    <name>ArchiveWorkspaceBackend</name>
    <message>
        <source>The contents of a browsed archive cannot be changed here.</source>
        <translation>Kandungan arkib yang sedang dilayari tidak boleh diubah di sini.</translation>
    </message>
</context>
<context>
    <name>AutoUpdateManager</name>
    <message>
        <source>Update feed is not configured</source>
        <translation>Suapan kemas kini tidak dikonfigurasikan</translation>
    </message>
    <message>
        <source>Secure update feed</source>
        <translation>Suapan kemas kini selamat</translation>
    </message>
    <message>
        <source>Secure feed: %1</source>
        <translation>Suapan selamat: %1</translation>
    </message>
    <message>
        <source>An update check is already running.</source>
        <translation>Semakan kemas kini sedang berjalan.</translation>
    </message>
    <message>
        <source>The update feed redirected to an address that is not secure.</source>
        <translation>Suapan kemas kini mengubah hala ke alamat yang tidak selamat.</translation>
    </message>
    <message>
        <source>The update feed is larger than %1 bytes.</source>
        <translation>Suapan kemas kini lebih besar daripada %1 bait.</translation>
    </message>
    <message>
        <source>The update feed did not answer in time.</source>
        <translation>Suapan kemas kini tidak menjawab dalam masa.</translation>
    </message>
    <message>
        <source>The update feed could not be reached: %1</source>
        <translation>Suapan kemas kini tidak dapat dicapai: %1</translation>
    </message>
    <message>
        <source>The update feed could not be read.</source>
        <translation>Suapan kemas kini tidak dapat dibaca.</translation>
    </message>
</context>
<context>
    <name>BackgroundPage</name>
    <message>
        <source>Background style</source>
        <translation>Gaya latar belakang</translation>
    </message>
    <message>
        <source>Vivazo</source>
        <translation>Vivazo</translation>
    </message>
    <message>
        <source>Built-in adaptive gradient</source>
        <translation>Gradien adaptif terbina dalam</translation>
    </message>
    <message>
        <source>My Image</source>
        <translation>Imej Saya</translation>
    </message>
    <message>
        <source>App surface transparency</source>
        <translation>Ketelusan permukaan aplikasi</translation>
    </message>
    <message>
        <source>Increase this to reveal more of the selected background behind the sidebar, top bar, and file panes.</source>
        <translation>Naikkan nilai ini untuk menampakkan lebih banyak latar belakang pilihan di belakang bar sisi, bar atas dan panel fail.</translation>
    </message>
    <message>
        <source>Choose Image…</source>
        <translation>Pilih Imej…</translation>
    </message>
    <message>
        <source>Choose Folder…</source>
        <translation>Pilih Folder…</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Buka Folder</translation>
    </message>
    <message>
        <source>Refresh folder</source>
        <translation>Muat semula folder</translation>
    </message>
    <message>
        <source>No supported images found in this folder.</source>
        <translation>Tiada imej yang disokong ditemui dalam folder ini.</translation>
    </message>
    <message>
        <source>Readability overlay</source>
        <translation>Lapisan kebolehbacaan</translation>
    </message>
    <message>
        <source>Increase this when the wallpaper makes file names difficult to read.</source>
        <translation>Naikkan nilai ini apabila kertas dinding menyukarkan nama fail dibaca.</translation>
    </message>
    <message>
        <source>Choose a photo or folder</source>
        <translation>Pilih foto atau folder</translation>
    </message>
    <message numerus="yes">
        <source>%n images</source>
        <translation>
            <numerusform>%n imej</numerusform>
        </translation>
    </message>
    <message>
        <source>Choose Background Image</source>
        <translation>Pilih Imej Latar Belakang</translation>
    </message>
    <message>
        <source>Use Image</source>
        <translation>Guna Imej</translation>
    </message>
    <message>
        <source>Images (%1)</source>
        <translation>Imej (%1)</translation>
    </message>
    <message>
        <source>Choose Background Folder</source>
        <translation>Pilih Folder Latar Belakang</translation>
    </message>
    <message>
        <source>Use Folder</source>
        <translation>Guna Folder</translation>
    </message>
</context>
<context>
    <name>BackgroundPreview</name>
    <message>
        <source>Vivazo Preview</source>
        <translation>Pratonton Vivazo</translation>
    </message>
    <message>
        <source>Custom Background Preview</source>
        <translation>Pratonton Latar Belakang Tersuai</translation>
    </message>
</context>
<context>
    <name>BatchRename</name>
    <message>
        <source>Undo could not rename all items back:
</source>
        <translation>Buat asal tidak dapat menamakan semula semua item kembali:
</translation>
    </message>
    <message>
        <source>Redo could not rename all items:
</source>
        <translation>Buat semula tidak dapat menamakan semula semua item:
</translation>
    </message>
</context>
<context>
    <name>BatchRenameSheet</name>
    <message>
        <source>Find &amp; Replace</source>
        <translation>Cari &amp; Ganti</translation>
    </message>
    <message>
        <source>Add Text</source>
        <translation>Tambah Teks</translation>
    </message>
    <message>
        <source>Name &amp; Number</source>
        <translation>Nama &amp; Nombor</translation>
    </message>
    <message numerus="yes">
        <source>Batch Rename — %n items</source>
        <translation>
            <numerusform>Namakan Semula Berkelompok — %n item</numerusform>
        </translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Cari</translation>
    </message>
    <message>
        <source>Replace with</source>
        <translation>Ganti dengan</translation>
    </message>
    <message>
        <source>Text to add</source>
        <translation>Teks untuk ditambah</translation>
    </message>
    <message>
        <source>Before name</source>
        <translation>Sebelum nama</translation>
    </message>
    <message>
        <source>After name</source>
        <translation>Selepas nama</translation>
    </message>
    <message>
        <source>Base name</source>
        <translation>Nama asas</translation>
    </message>
    <message>
        <source>Start: </source>
        <translation>Mula: </translation>
    </message>
    <message>
        <source>Digits: </source>
        <translation>Digit: </translation>
    </message>
    <message numerus="yes">
        <source>Rename %n items</source>
        <translation>
            <numerusform>Namakan semula %n item</numerusform>
        </translation>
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
    <name>CancelledError</name>
    <message>
        <source>The operation was cancelled.</source>
        <translation>Operasi telah dibatalkan.</translation>
    </message>
</context>
<context>
    <name>ChecksumToolView</name>
    <message>
        <source>Copy %1</source>
        <translation>Salin %1</translation>
    </message>
    <message>
        <source>Checksums</source>
        <translation>Hasil Tambah Semak</translation>
    </message>
    <message>
        <source>MD5 and SHA-1 are provided for compatibility; use SHA-256 or SHA-512 for security verification.</source>
        <translation>MD5 dan SHA-1 disediakan untuk keserasian; gunakan SHA-256 atau SHA-512 untuk pengesahan keselamatan.</translation>
    </message>
    <message>
        <source>Copy All</source>
        <translation>Salin Semua</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Tutup</translation>
    </message>
    <message>
        <source>No checksums available</source>
        <translation>Tiada hasil tambah semak tersedia</translation>
    </message>
    <message>
        <source>Select one or more regular local files, then choose Calculate Checksums.</source>
        <translation>Pilih satu atau lebih fail tempatan biasa, kemudian pilih Kira Hasil Tambah Semak.</translation>
    </message>
    <message>
        <source>Calculating…</source>
        <translation>Mengira…</translation>
    </message>
    <message>
        <source>Calculate Again</source>
        <translation>Kira Semula</translation>
    </message>
    <message>
        <source>Checksum</source>
        <translation>Hasil Tambah Semak</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message numerus="yes">
        <source>Calculating checksums for %1 of %n file(s)…</source>
        <translation>
            <numerusform>Mengira hasil tambah semak bagi %1 daripada %n fail…</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ChoiceCard</name>
    <message>
        <source>Selected</source>
        <translation>Dipilih</translation>
    </message>
</context>
<context>
    <name>CommandPaletteView</name>
    <message>
        <source>Upload Files to SFTP</source>
        <translation>Muat Naik Fail ke SFTP</translation>
    </message>
    <message>
        <source>Choose files or folders and apply one conflict rule to the whole upload</source>
        <translation>Pilih fail atau folder dan gunakan satu peraturan konflik untuk seluruh muat naik</translation>
    </message>
    <message>
        <source>Compare &amp; Sync Folder</source>
        <translation>Banding &amp; Segerakkan Folder</translation>
    </message>
    <message>
        <source>Compare this SFTP folder with a local folder before syncing</source>
        <translation>Bandingkan folder SFTP ini dengan folder tempatan sebelum menyegerakkan</translation>
    </message>
    <message>
        <source>Generate PHP Password Hash</source>
        <translation>Jana Cincangan Kata Laluan PHP</translation>
    </message>
    <message>
        <source>Use the connected server when PHP is not installed on this computer</source>
        <translation>Gunakan pelayan yang disambungkan apabila PHP tidak dipasang pada komputer ini</translation>
    </message>
    <message>
        <source>Open SSH Terminal</source>
        <translation>Buka Terminal SSH</translation>
    </message>
    <message>
        <source>Open an interactive shell in the current SFTP folder</source>
        <translation>Buka shell interaktif dalam folder SFTP semasa</translation>
    </message>
    <message>
        <source>Command Palette</source>
        <translation>Palet Arahan</translation>
    </message>
    <message>
        <source>Type a command…</source>
        <translation>Taip arahan…</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Tutup</translation>
    </message>
    <message>
        <source>No matching command</source>
        <translation>Tiada arahan yang sepadan</translation>
    </message>
    <message>
        <source>Command Palette (Ctrl+K)</source>
        <translation>Palet Arahan (Ctrl+K)</translation>
    </message>
</context>
<context>
    <name>Commands</name>
    <message>
        <source>About Corvalent</source>
        <translation>Perihal Corvalent</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Semak Kemas Kini…</translation>
    </message>
    <message>
        <source>Send Feedback…</source>
        <translation>Hantar Maklum Balas…</translation>
    </message>
    <message>
        <source>Grant File System Access…</source>
        <translation>Beri Akses Sistem Fail…</translation>
    </message>
    <message>
        <source>Quit Corvalent</source>
        <translation>Keluar dari Corvalent</translation>
    </message>
    <message>
        <source>Open Settings</source>
        <translation>Buka Tetapan</translation>
    </message>
    <message>
        <source>Open Corvalent settings</source>
        <translation>Buka tetapan Corvalent</translation>
    </message>
    <message>
        <source>Show Operation Center</source>
        <translation>Tunjukkan Pusat Operasi</translation>
    </message>
    <message>
        <source>Show the file-operation queue and history</source>
        <translation>Tunjukkan baris gilir dan sejarah operasi fail</translation>
    </message>
    <message>
        <source>Show Process Viewer</source>
        <translation>Tunjukkan Pemapar Proses</translation>
    </message>
    <message>
        <source>Show running processes and their resource use</source>
        <translation>Tunjukkan proses yang berjalan dan penggunaan sumbernya</translation>
    </message>
    <message>
        <source>Connect to Server</source>
        <translation>Sambung ke Pelayan</translation>
    </message>
    <message>
        <source>Open the server connection sheet</source>
        <translation>Buka helaian sambungan pelayan</translation>
    </message>
    <message>
        <source>Show Network Locations</source>
        <translation>Tunjukkan Lokasi Rangkaian</translation>
    </message>
    <message>
        <source>Browse mounted network drives and shared computers</source>
        <translation>Layari pemacu rangkaian yang dilekapkan dan komputer yang dikongsi</translation>
    </message>
    <message>
        <source>Open SFTP Terminal</source>
        <translation>Buka Terminal SFTP</translation>
    </message>
    <message>
        <source>Open an SSH terminal for the active SFTP folder (available only while connected)</source>
        <translation>Buka terminal SSH untuk folder SFTP aktif (hanya tersedia semasa bersambung)</translation>
    </message>
    <message>
        <source>New Tab</source>
        <translation>Tab Baharu</translation>
    </message>
    <message>
        <source>Close Tab</source>
        <translation>Tutup Tab</translation>
    </message>
    <message>
        <source>Toggle Dual Pane</source>
        <translation>Togol Dwi Panel</translation>
    </message>
    <message>
        <source>Show or hide the second file pane</source>
        <translation>Tunjukkan atau sembunyikan panel fail kedua</translation>
    </message>
    <message>
        <source>Swap Panes</source>
        <translation>Tukar Panel</translation>
    </message>
    <message>
        <source>Swap the left and right file panes</source>
        <translation>Tukar panel fail kiri dan kanan</translation>
    </message>
    <message>
        <source>Toggle Sidebar</source>
        <translation>Togol Bar Sisi</translation>
    </message>
    <message>
        <source>Show or hide the navigation sidebar</source>
        <translation>Tunjukkan atau sembunyikan bar sisi navigasi</translation>
    </message>
    <message>
        <source>Toggle Command Bar</source>
        <translation>Togol Bar Arahan</translation>
    </message>
    <message>
        <source>Show or hide the shared command bar</source>
        <translation>Tunjukkan atau sembunyikan bar arahan kongsi</translation>
    </message>
    <message>
        <source>Toggle Hidden Files</source>
        <translation>Togol Fail Tersembunyi</translation>
    </message>
    <message>
        <source>Show or hide hidden files</source>
        <translation>Tunjukkan atau sembunyikan fail tersembunyi</translation>
    </message>
    <message>
        <source>Undo File Operation</source>
        <translation>Buat Asal Operasi Fail</translation>
    </message>
    <message>
        <source>Redo File Operation</source>
        <translation>Buat Semula Operasi Fail</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Potong</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Salin</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Tampal</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Pilih Semua</translation>
    </message>
    <message>
        <source>Copy selected files to the clipboard</source>
        <translation>Salin fail yang dipilih ke papan keratan</translation>
    </message>
    <message>
        <source>Cut selected files for moving</source>
        <translation>Potong fail yang dipilih untuk dialihkan</translation>
    </message>
    <message>
        <source>Paste files into the active folder</source>
        <translation>Tampal fail ke dalam folder aktif</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Padam</translation>
    </message>
    <message>
        <source>Move selected files to Trash</source>
        <translation>Alihkan fail yang dipilih ke Tong Sampah</translation>
    </message>
    <message>
        <source>Copy Path</source>
        <translation>Salin Laluan</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Alih</translation>
    </message>
    <message>
        <source>Choose a folder and move the selected items</source>
        <translation>Pilih folder dan alihkan item yang dipilih</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Namakan Semula</translation>
    </message>
    <message>
        <source>Rename the selected file or folder</source>
        <translation>Namakan semula fail atau folder yang dipilih</translation>
    </message>
    <message>
        <source>New Folder</source>
        <translation>Folder Baharu</translation>
    </message>
    <message>
        <source>Create a new folder immediately</source>
        <translation>Cipta folder baharu dengan segera</translation>
    </message>
    <message>
        <source>New Text File</source>
        <translation>Fail Teks Baharu</translation>
    </message>
    <message>
        <source>Create a new UTF-8 text file</source>
        <translation>Cipta fail teks UTF-8 baharu</translation>
    </message>
    <message>
        <source>Copy Across</source>
        <translation>Salin ke Seberang</translation>
    </message>
    <message>
        <source>Copy the selection to the other pane</source>
        <translation>Salin pilihan ke anak tetingkap yang satu lagi</translation>
    </message>
    <message>
        <source>Move Across</source>
        <translation>Alih ke Seberang</translation>
    </message>
    <message>
        <source>Move the selection to the other pane</source>
        <translation>Alihkan pilihan ke anak tetingkap yang satu lagi</translation>
    </message>
    <message>
        <source>Toggle Info Panel</source>
        <translation>Togol Panel Maklumat</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Kembali</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Ke Hadapan</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Ke Atas</translation>
    </message>
    <message>
        <source>Open Selection</source>
        <translation>Buka Pilihan</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Muat Semula</translation>
    </message>
    <message>
        <source>Reload the active pane</source>
        <translation>Muat semula panel aktif</translation>
    </message>
    <message>
        <source>Quick Look</source>
        <translation>Lihat Pantas</translation>
    </message>
    <message>
        <source>Preview the current selection</source>
        <translation>Pratonton pilihan semasa</translation>
    </message>
    <message>
        <source>Move to Corvalent Quarantine…</source>
        <translation>Pindahkan ke Kuarantin Corvalent…</translation>
    </message>
    <message>
        <source>Isolate the selected risky items in a private folder</source>
        <translation>Asingkan item berisiko yang dipilih dalam folder peribadi</translation>
    </message>
    <message>
        <source>Secure Delete…</source>
        <translation>Padam Selamat…</translation>
    </message>
    <message>
        <source>Overwrite the selected files, then remove them permanently</source>
        <translation>Tulis ganti fail yang dipilih, kemudian alih keluarnya secara kekal</translation>
    </message>
    <message>
        <source>Move to Folder</source>
        <translation>Alih ke Folder</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>Isih</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Paparan</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Tema</translation>
    </message>
    <message>
        <source>Tag</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Add to Favorites</source>
        <translation>Tambah ke Kegemaran</translation>
    </message>
    <message>
        <source>New folder</source>
        <translation>Folder baharu</translation>
    </message>
    <message>
        <source>New file</source>
        <translation>Fail baharu</translation>
    </message>
    <message>
        <source>Share To…</source>
        <translation>Kongsi Ke…</translation>
    </message>
    <message>
        <source>Print…</source>
        <translation>Cetak…</translation>
    </message>
    <message>
        <source>Download to Folder…</source>
        <translation>Muat Turun ke Folder…</translation>
    </message>
    <message>
        <source>Download the selected SFTP items into a local folder</source>
        <translation>Muat turun item SFTP yang dipilih ke dalam folder tempatan</translation>
    </message>
    <message>
        <source>Download as ZIP…</source>
        <translation>Muat Turun sebagai ZIP…</translation>
    </message>
    <message>
        <source>Pack the selected SFTP items on the server and download one ZIP</source>
        <translation>Bungkus item SFTP yang dipilih pada pelayan dan muat turun satu ZIP</translation>
    </message>
    <message>
        <source>Upload to SFTP…</source>
        <translation>Muat Naik ke SFTP…</translation>
    </message>
    <message>
        <source>Upload local files and folders into this SFTP folder</source>
        <translation>Muat naik fail dan folder tempatan ke dalam folder SFTP ini</translation>
    </message>
    <message>
        <source>Extract to New Folder</source>
        <translation>Ekstrak ke Folder Baharu</translation>
    </message>
    <message>
        <source>Extract the selected archives on the SFTP server</source>
        <translation>Ekstrak arkib yang dipilih pada pelayan SFTP</translation>
    </message>
    <message>
        <source>Extract and Replace Existing Folder</source>
        <translation>Ekstrak dan Ganti Folder Sedia Ada</translation>
    </message>
    <message>
        <source>Extract the selected archives on the SFTP server, replacing folders of the same name</source>
        <translation>Ekstrak arkib yang dipilih pada pelayan SFTP, menggantikan folder dengan nama yang sama</translation>
    </message>
    <message>
        <source>Open in Terminal</source>
        <translation>Buka dalam Terminal</translation>
    </message>
    <message>
        <source>Open a terminal in the selected folder or the pane&apos;s folder</source>
        <translation>Buka terminal dalam folder yang dipilih atau folder anak tetingkap</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>Tunjukkan dalam Pengurus Fail</translation>
    </message>
    <message>
        <source>Show the selected items in the desktop&apos;s file manager</source>
        <translation>Tunjukkan item yang dipilih dalam pengurus fail desktop</translation>
    </message>
    <message>
        <source>Open With</source>
        <translation>Buka Dengan</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Cari</translation>
    </message>
    <message>
        <source>Search the active pane</source>
        <translation>Cari dalam anak tetingkap aktif</translation>
    </message>
    <message>
        <source>Compress to ZIP</source>
        <translation>Mampatkan ke ZIP</translation>
    </message>
    <message>
        <source>Zip the selected items into one archive beside them</source>
        <translation>Zip item yang dipilih ke dalam satu arkib di sebelahnya</translation>
    </message>
    <message>
        <source>Extract Archive</source>
        <translation>Ekstrak Arkib</translation>
    </message>
    <message>
        <source>Extract each selected archive into a folder of its own</source>
        <translation>Ekstrak setiap arkib yang dipilih ke dalam foldernya sendiri</translation>
    </message>
    <message>
        <source>Uninstall</source>
        <translation>Nyahpasang</translation>
    </message>
    <message>
        <source>Move the selected apps to Trash</source>
        <translation>Pindahkan aplikasi yang dipilih ke Tong Sampah</translation>
    </message>
    <message>
        <source>Batch Rename…</source>
        <translation>Namakan Semula Berkelompok…</translation>
    </message>
    <message>
        <source>Rename the selected items by one rule</source>
        <translation>Namakan semula item yang dipilih dengan satu peraturan</translation>
    </message>
    <message>
        <source>Get Info</source>
        <translation>Dapatkan Maklumat</translation>
    </message>
    <message>
        <source>Calculate Checksums…</source>
        <translation>Kira Hasil Tambah Semak…</translation>
    </message>
    <message>
        <source>Show the MD5, SHA-1, SHA-256 and SHA-512 of the selected files</source>
        <translation>Tunjukkan MD5, SHA-1, SHA-256 dan SHA-512 bagi fail yang dipilih</translation>
    </message>
    <message>
        <source>Open in Hex Editor…</source>
        <translation>Buka dalam Editor Heks…</translation>
    </message>
    <message>
        <source>Analyze Folder Space…</source>
        <translation>Analisis Ruang Folder…</translation>
    </message>
    <message>
        <source>See what takes the space of the selected folder or this one</source>
        <translation>Lihat apa yang menggunakan ruang folder yang dipilih atau folder ini</translation>
    </message>
    <message>
        <source>Inspect Selected Archive…</source>
        <translation>Periksa Arkib Dipilih…</translation>
    </message>
    <message>
        <source>List and test the selected archive without extracting it</source>
        <translation>Senaraikan dan uji arkib yang dipilih tanpa mengekstraknya</translation>
    </message>
    <message>
        <source>View and overwrite the bytes of the selected file</source>
        <translation>Lihat dan tulis ganti bait fail yang dipilih</translation>
    </message>
    <message>
        <source>Compare Selected Files…</source>
        <translation>Bandingkan Fail Terpilih…</translation>
    </message>
    <message>
        <source>Compare the file selected in this pane with the one in the other pane</source>
        <translation>Bandingkan fail yang dipilih dalam anak tetingkap ini dengan fail dalam anak tetingkap yang satu lagi</translation>
    </message>
    <message>
        <source>Generate PHP Password Hash…</source>
        <translation>Jana Cincangan Kata Laluan PHP…</translation>
    </message>
    <message>
        <source>Make a PHP password hash with php on this SFTP server</source>
        <translation>Buat cincangan kata laluan PHP dengan php pada pelayan SFTP ini</translation>
    </message>
    <message>
        <source>Compare, Sync &amp; More…</source>
        <translation>Banding, Segerak &amp; Lagi…</translation>
    </message>
    <message>
        <source>Compare two folders, find duplicate files or reopen a saved workspace</source>
        <translation>Bandingkan dua folder, cari fail pendua atau buka semula ruang kerja yang disimpan</translation>
    </message>
    <message>
        <source>Secure Vault…</source>
        <translation>Bilik Kebal Selamat…</translation>
    </message>
    <message>
        <source>Create, unlock and lock encrypted vaults</source>
        <translation>Cipta, buka kunci dan kunci bilik kebal tersulit</translation>
    </message>
    <message>
        <source>Git</source>
        <translation>Git</translation>
    </message>
    <message>
        <source>Stage, commit, branch and sync the repository of this folder</source>
        <translation>Sedia, komit, cabang dan segerakkan repositori folder ini</translation>
    </message>
    <message>
        <source>Compare &amp; Sync Folder…</source>
        <translation>Banding &amp; Segerak Folder…</translation>
    </message>
    <message>
        <source>Compare this SFTP folder with a local folder and copy the differences</source>
        <translation>Bandingkan folder SFTP ini dengan folder tempatan dan salin perbezaannya</translation>
    </message>
    <message>
        <source>Permissions…</source>
        <translation>Kebenaran…</translation>
    </message>
    <message>
        <source>Set the permissions of the selected SFTP items</source>
        <translation>Tetapkan kebenaran item SFTP yang dipilih</translation>
    </message>
</context>
<context>
    <name>CompareStatus</name>
    <message>
        <source>Only on left</source>
        <translation>Hanya di kiri</translation>
    </message>
    <message>
        <source>Only on right</source>
        <translation>Hanya di kanan</translation>
    </message>
    <message>
        <source>Different</source>
        <translation>Berbeza</translation>
    </message>
    <message>
        <source>Identical</source>
        <translation>Serupa</translation>
    </message>
</context>
<context>
    <name>ConnectServerSheet</name>
    <message>
        <source>Connect to Server</source>
        <translation>Sambung ke Pelayan</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Baharu</translation>
    </message>
    <message>
        <source>Save Profile</source>
        <translation>Simpan Profil</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
    <message>
        <source>Authentication</source>
        <translation>Pengesahan</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Kata Laluan</translation>
    </message>
    <message>
        <source>SSH Key</source>
        <translation>Kunci SSH</translation>
    </message>
    <message>
        <source>Choose from ~/.ssh…</source>
        <translation>Pilih daripada ~/.ssh…</translation>
    </message>
    <message>
        <source>Key passphrase (only if your key is encrypted)</source>
        <translation>Frasa laluan kunci (hanya jika kunci anda disulitkan)</translation>
    </message>
    <message>
        <source>OpenSSH Ed25519 and RSA private keys are supported. The key remains in its original location and its passphrase is never saved.</source>
        <translation>Kunci peribadi OpenSSH Ed25519 dan RSA disokong. Kunci kekal di lokasi asalnya dan frasa laluannya tidak pernah disimpan.</translation>
    </message>
    <message>
        <source>SSH password</source>
        <translation>Kata laluan SSH</translation>
    </message>
    <message>
        <source>Saved connection</source>
        <translation>Sambungan disimpan</translation>
    </message>
    <message>
        <source>Save connection profile</source>
        <translation>Simpan profil sambungan</translation>
    </message>
    <message>
        <source>Connection name (e.g. Production Server)</source>
        <translation>Nama sambungan (cth. Pelayan Pengeluaran)</translation>
    </message>
    <message>
        <source>Reconnect automatically when Corvalent starts</source>
        <translation>Sambung semula secara automatik apabila Corvalent bermula</translation>
    </message>
    <message>
        <source>Only the key path is saved; its passphrase is never saved.</source>
        <translation>Hanya laluan kunci disimpan; frasa laluannya tidak pernah disimpan.</translation>
    </message>
    <message>
        <source>Save password securely in the system keyring</source>
        <translation>Simpan kata laluan dengan selamat dalam gelang kunci sistem</translation>
    </message>
    <message>
        <source>Only server metadata is stored in settings. Passwords remain in the system keyring, and the SSH host fingerprint is verified separately.</source>
        <translation>Hanya metadata pelayan disimpan dalam tetapan. Kata laluan kekal dalam gelang kunci sistem, dan cap jari hos SSH disahkan secara berasingan.</translation>
    </message>
    <message>
        <source>Password (optional)</source>
        <translation>Kata laluan (pilihan)</translation>
    </message>
    <message>
        <source>Leave username/password empty for guest access.</source>
        <translation>Biarkan nama pengguna/kata laluan kosong untuk akses tetamu.</translation>
    </message>
    <message>
        <source>SSH username</source>
        <translation>Nama pengguna SSH</translation>
    </message>
    <message>
        <source>Username (optional)</source>
        <translation>Nama pengguna (pilihan)</translation>
    </message>
    <message>
        <source>No SSH key selected</source>
        <translation>Tiada kunci SSH dipilih</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Menyambung…</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Sambung</translation>
    </message>
    <message>
        <source>Choose SSH Private Key</source>
        <translation>Pilih Kunci Peribadi SSH</translation>
    </message>
    <message>
        <source>Choose Key</source>
        <translation>Pilih Kunci</translation>
    </message>
    <message>
        <source>Remove Saved Connection?</source>
        <translation>Buang Sambungan Disimpan?</translation>
    </message>
    <message>
        <source>The saved profile and its password in the system keyring will be removed. The trusted host fingerprint is retained for security.</source>
        <translation>Profil yang disimpan dan kata laluannya dalam gelang kunci sistem akan dibuang. Cap jari hos yang dipercayai dikekalkan demi keselamatan.</translation>
    </message>
    <message>
        <source>Remove Profile &amp; Password</source>
        <translation>Buang Profil &amp; Kata Laluan</translation>
    </message>
    <message>
        <source>Connect to server (SFTP / SSH / SMB / FTP / WebDAV / NFS)</source>
        <translation>Sambung ke pelayan (SFTP / SSH / SMB / FTP / WebDAV / NFS)</translation>
    </message>
</context>
<context>
    <name>ConnectServerSheetModel</name>
    <message>
        <source>Edit SSH Connection</source>
        <translation>Sunting Sambungan SSH</translation>
    </message>
    <message>
        <source>Connect to Server</source>
        <translation>Sambung ke Pelayan</translation>
    </message>
    <message>
        <source>ftp:// (read-only)</source>
        <translation>ftp:// (baca sahaja)</translation>
    </message>
    <message>
        <source>https:// (WebDAV)</source>
        <translation>https:// (WebDAV)</translation>
    </message>
    <message>
        <source>Supported: %1</source>
        <translation>Disokong: %1</translation>
    </message>
    <message>
        <source>Invalid address. Example: sftp://user@server/home/user</source>
        <translation>Alamat tidak sah. Contoh: sftp://user@server/home/user</translation>
    </message>
    <message>
        <source>Enter a valid SFTP server name or IP address.</source>
        <translation>Masukkan nama pelayan SFTP atau alamat IP yang sah.</translation>
    </message>
    <message>
        <source>Failed to connect (code %1). Check the address, network, or credentials.</source>
        <translation>Gagal menyambung (kod %1). Semak alamat, rangkaian atau butiran log masuk.</translation>
    </message>
    <message>
        <source>Enter a valid SFTP host and SSH username before saving.</source>
        <translation>Masukkan hos SFTP dan nama pengguna SSH yang sah sebelum menyimpan.</translation>
    </message>
    <message>
        <source>Connected to %1. %2</source>
        <translation>Bersambung ke %1. %2</translation>
    </message>
</context>
<context>
    <name>ContentView</name>
    <message>
        <source>Automatic reconnect needs a password saved in the system keyring. Open the saved connection and connect once with Save Password enabled.</source>
        <translation>Sambung semula automatik memerlukan kata laluan yang disimpan dalam gelang kunci sistem. Buka sambungan yang disimpan dan sambung sekali dengan Simpan Kata Laluan didayakan.</translation>
    </message>
</context>
<context>
    <name>CorvalentApp</name>
    <message>
        <source>Corvalent</source>
        <translation>Corvalent</translation>
    </message>
</context>
<context>
    <name>CorvalentMenuBarMenu</name>
    <message>
        <source>Corvalent</source>
        <translation>Corvalent</translation>
    </message>
    <message>
        <source>Open Corvalent</source>
        <translation>Buka Corvalent</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Tetapan…</translation>
    </message>
    <message>
        <source>Hide Details</source>
        <translation>Sembunyikan Butiran</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Tunjukkan Butiran</translation>
    </message>
</context>
<context>
    <name>DeleteConfirmation</name>
    <message>
        <source>Move selected items to Trash?</source>
        <translation>Pindahkan item terpilih ke Tong Sampah?</translation>
    </message>
    <message>
        <source>Permanently delete SFTP items?</source>
        <translation>Padam item SFTP secara kekal?</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>Pindahkan ke Tong Sampah</translation>
    </message>
    <message>
        <source>Delete Permanently</source>
        <translation>Padam Secara Kekal</translation>
    </message>
    <message>
        <source>These items will be moved to the Trash and can be restored later.</source>
        <translation>Item ini akan dipindahkan ke Tong Sampah dan boleh dipulihkan kemudian.</translation>
    </message>
    <message>
        <source>SFTP servers do not provide the Trash. This action cannot be undone.</source>
        <translation>Pelayan SFTP tidak menyediakan Tong Sampah. Tindakan ini tidak boleh dibuat asal.</translation>
    </message>
</context>
<context>
    <name>DesktopApplications</name>
    <message>
        <source>The application could not be started.</source>
        <translation>Aplikasi tidak dapat dimulakan.</translation>
    </message>
    <message>
        <source>No application is set to open %1.</source>
        <translation>Tiada aplikasi ditetapkan untuk membuka %1.</translation>
    </message>
    <message>
        <source>The application %1 is not installed.</source>
        <translation>Aplikasi %1 tidak dipasang.</translation>
    </message>
    <message>
        <source>%1 could not be started: %2</source>
        <translation>%1 tidak dapat dimulakan: %2</translation>
    </message>
</context>
<context>
    <name>DownloadDialogs</name>
    <message>
        <source>Choose Download Folder</source>
        <translation>Pilih Folder Muat Turun</translation>
    </message>
    <message>
        <source>Selected SFTP items will be downloaded here.</source>
        <translation>Item SFTP yang dipilih akan dimuat turun ke sini.</translation>
    </message>
    <message>
        <source>Save SFTP Download as ZIP</source>
        <translation>Simpan Muat Turun SFTP sebagai ZIP</translation>
    </message>
    <message>
        <source>SFTP Download.zip</source>
        <translation>Muat Turun SFTP.zip</translation>
    </message>
</context>
<context>
    <name>DuplicateFinderModel</name>
    <message>
        <source>Duplicates are found in local folders only.</source>
        <translation>Pendua hanya dicari dalam folder tempatan.</translation>
    </message>
</context>
<context>
    <name>DuplicateFinderPane</name>
    <message>
        <source>Choose a folder to search for duplicates</source>
        <translation>Pilih folder untuk mencari pendua</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Pilih</translation>
    </message>
    <message>
        <source>No Duplicate Scan Yet</source>
        <translation>Belum Ada Imbasan Pendua</translation>
    </message>
    <message>
        <source>Files are grouped by size, then verified with a SHA-256 checksum.</source>
        <translation>Fail dikumpulkan mengikut saiz, kemudian disahkan dengan hasil tambah semak SHA-256.</translation>
    </message>
    <message>
        <source>Choose Folder…</source>
        <translation>Pilih Folder…</translation>
    </message>
    <message>
        <source>Scanning…</source>
        <translation>Mengimbas…</translation>
    </message>
    <message>
        <source>Find Duplicates</source>
        <translation>Cari Pendua</translation>
    </message>
    <message>
        <source>%1 reclaimable</source>
        <translation>%1 boleh dituntut semula</translation>
    </message>
    <message>
        <source>Reveal</source>
        <translation>Tunjukkan</translation>
    </message>
    <message>
        <source>No Duplicates Found</source>
        <translation>Tiada Pendua Ditemui</translation>
    </message>
    <message>
        <source>No two files in this folder have the same content.</source>
        <translation>Tiada dua fail dalam folder ini yang sama kandungannya.</translation>
    </message>
    <message numerus="yes">
        <source>%n duplicate group(s)</source>
        <translation>
            <numerusform>%n kumpulan pendua</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s)</source>
        <translation>
            <numerusform>%n fail</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n identical file(s) · %1 each</source>
        <translation>
            <numerusform>%n fail serupa · %1 setiap satu</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FeedbackSubmissionModel</name>
    <message>
        <source>Feedback is not configured for this build. Please try again after updating Corvalent.</source>
        <translation>Maklum balas tidak dikonfigurasikan untuk binaan ini. Sila cuba lagi selepas mengemas kini Corvalent.</translation>
    </message>
    <message>
        <source>The request timed out.</source>
        <translation>Permintaan tamat masa.</translation>
    </message>
    <message>
        <source>Too many feedback submissions. Please try again later.</source>
        <translation>Terlalu banyak penghantaran maklum balas. Sila cuba lagi kemudian.</translation>
    </message>
    <message>
        <source>The feedback service could not accept this message. Please try again later.</source>
        <translation>Perkhidmatan maklum balas tidak dapat menerima mesej ini. Sila cuba lagi kemudian.</translation>
    </message>
    <message>
        <source>The feedback service returned an invalid response. Please try again later.</source>
        <translation>Perkhidmatan maklum balas memberikan respons yang tidak sah. Sila cuba lagi kemudian.</translation>
    </message>
</context>
<context>
    <name>FeedbackView</name>
    <message>
        <source>Send Feedback</source>
        <translation>Hantar Maklum Balas</translation>
    </message>
    <message>
        <source>Help make Corvalent clearer, safer and faster.</source>
        <translation>Bantu jadikan Corvalent lebih jelas, selamat dan pantas.</translation>
    </message>
    <message>
        <source>Describe what happened, what you expected, and the steps we can use to reproduce it.</source>
        <translation>Terangkan apa yang berlaku, apa yang anda jangkakan, dan langkah yang boleh kami gunakan untuk menghasilkannya semula.</translation>
    </message>
    <message>
        <source>Feedback type</source>
        <translation>Jenis maklum balas</translation>
    </message>
    <message>
        <source>Bug</source>
        <translation>Pepijat</translation>
    </message>
    <message>
        <source>Idea</source>
        <translation>Idea</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Umum</translation>
    </message>
    <message>
        <source>Your feedback</source>
        <translation>Maklum balas anda</translation>
    </message>
    <message>
        <source>Tell us what you were doing and what would make it better…</source>
        <translation>Beritahu kami apa yang anda sedang lakukan dan apa yang akan menjadikannya lebih baik…</translation>
    </message>
    <message>
        <source>At least 10 characters. Do not include passwords, licence keys or private file contents.</source>
        <translation>Sekurang-kurangnya 10 aksara. Jangan sertakan kata laluan, kunci lesen atau kandungan fail peribadi.</translation>
    </message>
    <message>
        <source>Email for follow-up (optional)</source>
        <translation>E-mel untuk susulan (pilihan)</translation>
    </message>
    <message>
        <source>Include app and system information</source>
        <translation>Sertakan maklumat aplikasi dan sistem</translation>
    </message>
    <message>
        <source>No files, folder paths, passwords or licence keys are collected by this form.</source>
        <translation>Tiada fail, laluan folder, kata laluan atau kunci lesen dikumpul oleh borang ini.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
    <message>
        <source>Send Another</source>
        <translation>Hantar Lagi</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>Cuba Lagi</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Selesai</translation>
    </message>
    <message>
        <source>%1 / 6000</source>
        <translation>%1 / 6000</translation>
    </message>
    <message>
        <source>Feedback sent. Thank you for helping improve Corvalent.</source>
        <translation>Maklum balas dihantar. Terima kasih kerana membantu menambah baik Corvalent.</translation>
    </message>
    <message>
        <source>Feedback sent successfully</source>
        <translation>Maklum balas berjaya dihantar</translation>
    </message>
    <message>
        <source>Feedback was not sent</source>
        <translation>Maklum balas tidak dihantar</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>Menghantar…</translation>
    </message>
</context>
<context>
    <name>FeedbackWindowController</name>
    <message>
        <source>Send Feedback</source>
        <translation>Hantar Maklum Balas</translation>
    </message>
</context>
<context>
    <name>FileAccess</name>
    <message>
        <source>The file “%1” could not be opened: %2</source>
        <translation>Fail “%1” tidak dapat dibuka: %2</translation>
    </message>
    <message>
        <source>“%1” is not a regular file (it is a pipe, a device or a socket) and cannot be read.</source>
        <translation>“%1” bukan fail biasa (ia paip, peranti atau soket) dan tidak dapat dibaca.</translation>
    </message>
    <message>
        <source>“%1” is a folder, not a file.</source>
        <translation>“%1” ialah folder, bukan fail.</translation>
    </message>
    <message>
        <source>The file “%1” could not be read: %2</source>
        <translation>Fail “%1” tidak dapat dibaca: %2</translation>
    </message>
    <message>
        <source>The file “%1” could not be created: %2</source>
        <translation>Fail “%1” tidak dapat dicipta: %2</translation>
    </message>
    <message>
        <source>The file “%1” could not be written to the disk: %2</source>
        <translation>Fail “%1” tidak dapat ditulis ke cakera: %2</translation>
    </message>
    <message>
        <source>The folder “%1” could not be written to the disk: %2</source>
        <translation>Folder “%1” tidak dapat ditulis ke cakera: %2</translation>
    </message>
</context>
<context>
    <name>FileCompareHexView</name>
    <message>
        <source>Binary comparison up to 64 KB</source>
        <translation>Perbandingan binari sehingga 64 KB</translation>
    </message>
    <message>
        <source>Files are identical</source>
        <translation>Fail adalah sama</translation>
    </message>
    <message>
        <source>Hex diff · 16 bytes per row</source>
        <translation>Beza heks · 16 bait setiap baris</translation>
    </message>
</context>
<context>
    <name>FileCompareSummary</name>
    <message>
        <source>Left preview</source>
        <translation>Pratonton kiri</translation>
    </message>
    <message>
        <source>Right preview</source>
        <translation>Pratonton kanan</translation>
    </message>
    <message>
        <source>SHA-256</source>
        <translation>SHA-256</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Saiz</translation>
    </message>
    <message>
        <source>Files are identical</source>
        <translation>Fail adalah sama</translation>
    </message>
    <message>
        <source>Binary or large files</source>
        <translation>Fail binari atau besar</translation>
    </message>
    <message>
        <source>The SHA-256 checksums match.</source>
        <translation>Hasil tambah semak SHA-256 sepadan.</translation>
    </message>
    <message>
        <source>Corvalent compares the file size and SHA-256 checksum instead of displaying binary data.</source>
        <translation>Corvalent membandingkan saiz fail dan hasil tambah semak SHA-256 dan bukannya memaparkan data binari.</translation>
    </message>
</context>
<context>
    <name>FileCompareTextView</name>
    <message>
        <source>Copy Left</source>
        <translation>Salin Kiri</translation>
    </message>
    <message>
        <source>Copy all text from the left file</source>
        <translation>Salin semua teks daripada fail kiri</translation>
    </message>
    <message>
        <source>Copy Right</source>
        <translation>Salin Kanan</translation>
    </message>
    <message>
        <source>Copy all text from the right file</source>
        <translation>Salin semua teks daripada fail kanan</translation>
    </message>
    <message>
        <source>Search compared text</source>
        <translation>Cari teks yang dibandingkan</translation>
    </message>
    <message>
        <source>Previous Change</source>
        <translation>Perubahan Sebelumnya</translation>
    </message>
    <message>
        <source>Next Change</source>
        <translation>Perubahan Seterusnya</translation>
    </message>
    <message>
        <source>Previous Page</source>
        <translation>Halaman Sebelumnya</translation>
    </message>
    <message>
        <source>Next Page</source>
        <translation>Halaman Seterusnya</translation>
    </message>
    <message>
        <source>Large files are shown in pages; Copy Left/Right copies the full file.</source>
        <translation>Fail besar ditunjukkan dalam halaman; Salin Kiri/Kanan menyalin seluruh fail.</translation>
    </message>
    <message>
        <source>Files are identical</source>
        <translation>Fail adalah sama</translation>
    </message>
    <message numerus="yes">
        <source>%n changed line(s)</source>
        <translation>
            <numerusform>%n baris berubah</numerusform>
        </translation>
    </message>
    <message>
        <source>Large text: simplified line alignment</source>
        <translation>Teks besar: penjajaran baris ringkas</translation>
    </message>
    <message>
        <source>Text comparison · smart line alignment</source>
        <translation>Perbandingan teks · penjajaran baris pintar</translation>
    </message>
    <message>
        <source>Lines %1–%2 of %3</source>
        <translation>Baris %1–%2 daripada %3</translation>
    </message>
    <message>
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
</context>
<context>
    <name>FileCompareView</name>
    <message>
        <source>Compare Files</source>
        <translation>Bandingkan Fail</translation>
    </message>
    <message>
        <source>Comparing file contents…</source>
        <translation>Membandingkan kandungan fail…</translation>
    </message>
    <message>
        <source>No comparison available</source>
        <translation>Tiada perbandingan tersedia</translation>
    </message>
    <message>
        <source>Left → Right</source>
        <translation>Kiri → Kanan</translation>
    </message>
    <message>
        <source>Right → Left</source>
        <translation>Kanan → Kiri</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Tutup</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Kiri</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Kanan</translation>
    </message>
    <message>
        <source>Comparing…</source>
        <translation>Membandingkan…</translation>
    </message>
    <message>
        <source>Compare Again</source>
        <translation>Bandingkan Semula</translation>
    </message>
    <message>
        <source>Backup: %1</source>
        <translation>Sandaran: %1</translation>
    </message>
    <message>
        <source>%1 · %2</source>
        <translation>%1 · %2</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>The right file will be replaced with the left file. A backup of the right file will be created beside it.</source>
        <translation>Fail kanan akan digantikan dengan fail kiri. Sandaran fail kanan akan dibuat di sebelahnya.</translation>
    </message>
    <message>
        <source>The left file will be replaced with the right file. A backup of the left file will be created beside it.</source>
        <translation>Fail kiri akan digantikan dengan fail kanan. Sandaran fail kiri akan dibuat di sebelahnya.</translation>
    </message>
    <message>
        <source>Apply all changes?</source>
        <translation>Gunakan semua perubahan?</translation>
    </message>
    <message>
        <source>Apply and create backup</source>
        <translation>Gunakan dan buat sandaran</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
</context>
<context>
    <name>FileComparison</name>
    <message>
        <source>“%1” is not a local file.</source>
        <translation>“%1” bukan fail tempatan.</translation>
    </message>
    <message>
        <source>“%1” could not be copied: %2</source>
        <translation>“%1” tidak dapat disalin: %2</translation>
    </message>
    <message>
        <source>The attributes of “%1” could not be read: %2</source>
        <translation>Atribut “%1” tidak dapat dibaca: %2</translation>
    </message>
    <message>
        <source>“%1” no longer exists: %2</source>
        <translation>“%1” tidak lagi wujud: %2</translation>
    </message>
    <message>
        <source>The backup of “%1” could not be made: %2</source>
        <translation>Sandaran “%1” tidak dapat dibuat: %2</translation>
    </message>
</context>
<context>
    <name>FileComparisonModel</name>
    <message>
        <source>Could not compare files: %1</source>
        <translation>Tidak dapat membandingkan fail: %1</translation>
    </message>
    <message>
        <source>Could not apply file changes: %1</source>
        <translation>Tidak dapat menggunakan perubahan fail: %1</translation>
    </message>
</context>
<context>
    <name>FileConflictPrompt</name>
    <message>
        <source>%1, and %2 more</source>
        <translation>%1, dan %2 lagi</translation>
    </message>
    <message>
        <source>%1 already exists in %2. Choose how duplicates should be handled.</source>
        <translation>%1 sudah wujud dalam %2. Pilih cara pendua patut dikendalikan.</translation>
    </message>
</context>
<context>
    <name>FileDigests</name>
    <message>
        <source>The checksum could not be computed.</source>
        <translation>Hasil tambah semak tidak dapat dikira.</translation>
    </message>
    <message>
        <source>“%1” is not a local file.</source>
        <translation>“%1” bukan fail tempatan.</translation>
    </message>
</context>
<context>
    <name>FileInfoPanel</name>
    <message>
        <source>Select a file to preview it</source>
        <translation>Pilih fail untuk mempratontonnya</translation>
    </message>
    <message numerus="yes">
        <source>%n items selected</source>
        <translation>
            <numerusform>%n item dipilih</numerusform>
        </translation>
    </message>
    <message>
        <source>Use Quick Look to preview the selected files, or choose one item to see detailed information.</source>
        <translation>Gunakan Lihat Pantas untuk mempratonton fail yang dipilih, atau pilih satu item untuk melihat maklumat terperinci.</translation>
    </message>
    <message>
        <source>Quick Look Selection</source>
        <translation>Lihat Pantas Pilihan</translation>
    </message>
    <message>
        <source>Quick Look</source>
        <translation>Lihat Pantas</translation>
    </message>
    <message>
        <source>Preview is disabled for potentially risky files</source>
        <translation>Pratonton dilumpuhkan untuk fail yang berpotensi berisiko</translation>
    </message>
    <message>
        <source>Preview with Quick Look (Space)</source>
        <translation>Pratonton dengan Lihat Pantas (Space)</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Jenis</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Saiz</translation>
    </message>
    <message>
        <source>Created</source>
        <translation>Dicipta</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Diubah suai</translation>
    </message>
    <message>
        <source>Permissions</source>
        <translation>Kebenaran</translation>
    </message>
    <message>
        <source>Where</source>
        <translation>Lokasi</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Laluan</translation>
    </message>
    <message>
        <source>Link Target</source>
        <translation>Sasaran Pautan</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Tidak tersedia</translation>
    </message>
    <message>
        <source>Link State</source>
        <translation>Keadaan Pautan</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>Tersedia</translation>
    </message>
    <message>
        <source>Broken</source>
        <translation>Rosak</translation>
    </message>
    <message>
        <source>Extension</source>
        <translation>Sambungan</translation>
    </message>
    <message>
        <source>Security</source>
        <translation>Keselamatan</translation>
    </message>
    <message>
        <source>This is a risk assessment, not a malware verdict.</source>
        <translation>Ini ialah penilaian risiko, bukan keputusan perisian hasad.</translation>
    </message>
    <message>
        <source>Tag</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Contains</source>
        <translation>Mengandungi</translation>
    </message>
    <message>
        <source>Folder Size</source>
        <translation>Saiz Folder</translation>
    </message>
    <message>
        <source>Calculating folder size…</source>
        <translation>Mengira saiz folder…</translation>
    </message>
    <message>
        <source>Calculate Folder Size</source>
        <translation>Kira Saiz Folder</translation>
    </message>
    <message>
        <source>Reading photo metadata…</source>
        <translation>Membaca metadata foto…</translation>
    </message>
    <message>
        <source>Photo Metadata</source>
        <translation>Metadata Foto</translation>
    </message>
    <message>
        <source>Dimensions</source>
        <translation>Dimensi</translation>
    </message>
    <message>
        <source>%1 × %2 px</source>
        <translation>%1 × %2 px</translation>
    </message>
    <message>
        <source>Date Taken</source>
        <translation>Tarikh Diambil</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Kamera</translation>
    </message>
    <message>
        <source>Lens</source>
        <translation>Kanta</translation>
    </message>
    <message>
        <source>Focal Length</source>
        <translation>Panjang Fokus</translation>
    </message>
    <message>
        <source>Aperture</source>
        <translation>Apertur</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Dedahan</translation>
    </message>
    <message>
        <source>ISO</source>
        <translation>ISO</translation>
    </message>
</context>
<context>
    <name>FileListModel</name>
    <message>
        <source>Name</source>
        <translation>Nama</translation>
    </message>
    <message>
        <source>Date modified</source>
        <translation>Tarikh diubah suai</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Jenis</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Saiz</translation>
    </message>
</context>
<context>
    <name>FileOperationSafetyPrompt</name>
    <message>
        <source>This includes %1, containing %2 (%3).</source>
        <translation>Ini merangkumi %1, yang mengandungi %2 (%3).</translation>
    </message>
    <message>
        <source> Destination: %1.</source>
        <translation> Destinasi: %1.</translation>
    </message>
    <message numerus="yes">
        <source>%n folder(s)</source>
        <translation>
            <numerusform>%n folder</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n item(s)</source>
        <translation>
            <numerusform>%n item</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FilePaneView</name>
    <message>
        <source>New folder</source>
        <translation>Folder baharu</translation>
    </message>
    <message>
        <source>Folder name</source>
        <translation>Nama folder</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Cipta</translation>
    </message>
    <message>
        <source>New file</source>
        <translation>Fail baharu</translation>
    </message>
    <message>
        <source>File name and extension</source>
        <translation>Nama fail dan sambungan</translation>
    </message>
    <message>
        <source>Enter a file name such as notes.txt, index.php or page.html.</source>
        <translation>Masukkan nama fail seperti notes.txt, index.php atau page.html.</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Namakan Semula</translation>
    </message>
    <message>
        <source>New name</source>
        <translation>Nama baharu</translation>
    </message>
    <message>
        <source>Download remote files before sharing.</source>
        <translation>Muat turun fail jauh sebelum berkongsi.</translation>
    </message>
    <message>
        <source>The Share menu could not be shown.</source>
        <translation>Menu Kongsi tidak dapat ditunjukkan.</translation>
    </message>
    <message>
        <source>Email…</source>
        <translation>E-mel…</translation>
    </message>
    <message>
        <source>Copy Files</source>
        <translation>Salin Fail</translation>
    </message>
</context>
<context>
    <name>FilePrinting</name>
    <message>
        <source>Printing is available for PDF, image and text files. Open this file in its default app to print it.</source>
        <translation>Pencetakan tersedia untuk fail PDF, imej dan teks. Buka fail ini dalam aplikasi lalainya untuk mencetaknya.</translation>
    </message>
    <message>
        <source>This text file is too large for Corvalent&apos;s built-in print view. Open it in an editor to print it.</source>
        <translation>Fail teks ini terlalu besar untuk paparan cetak terbina dalam Corvalent. Buka fail itu dalam penyunting untuk mencetaknya.</translation>
    </message>
    <message>
        <source>Could not prepare %1 for printing: %2</source>
        <translation>Tidak dapat menyediakan %1 untuk dicetak: %2</translation>
    </message>
    <message>
        <source>The file is not valid UTF-8 text.</source>
        <translation>Fail itu bukan teks UTF-8 yang sah.</translation>
    </message>
    <message>
        <source>Could not print %1.</source>
        <translation>Tidak dapat mencetak %1.</translation>
    </message>
</context>
<context>
    <name>FileSharing</name>
    <message>
        <source>The mail program could not be started.</source>
        <translation>Program mel tidak dapat dimulakan.</translation>
    </message>
</context>
<context>
    <name>FileTag</name>
    <message>
        <source>Work</source>
        <translation>Kerja</translation>
    </message>
    <message>
        <source>Important</source>
        <translation>Penting</translation>
    </message>
    <message>
        <source>To Send</source>
        <translation>Untuk Dihantar</translation>
    </message>
    <message>
        <source>Personal</source>
        <translation>Peribadi</translation>
    </message>
</context>
<context>
    <name>FolderChooser</name>
    <message>
        <source>Move Here</source>
        <translation>Alih ke Sini</translation>
    </message>
    <message>
        <source>Choose the destination folder to move the items</source>
        <translation>Pilih folder destinasi untuk mengalihkan item</translation>
    </message>
</context>
<context>
    <name>FolderCompareModel</name>
    <message>
        <source>Choose two different folders to compare.</source>
        <translation>Pilih dua folder yang berbeza untuk dibandingkan.</translation>
    </message>
    <message>
        <source>The folder %1 could not be created.</source>
        <translation>Folder %1 tidak dapat dicipta.</translation>
    </message>
    <message numerus="yes">
        <source>Copy %n item(s)</source>
        <translation>
            <numerusform>Salin %n item</numerusform>
        </translation>
    </message>
    <message>
        <source>The folders could not be compared.</source>
        <translation>Folder-folder itu tidak dapat dibandingkan.</translation>
    </message>
    <message>
        <source>One folder is inside the other. Choose two folders that are not inside each other.</source>
        <translation>Satu folder berada di dalam folder yang lain. Pilih dua folder yang tidak berada di dalam satu sama lain.</translation>
    </message>
</context>
<context>
    <name>FolderComparePane</name>
    <message>
        <source>Choose a folder to compare</source>
        <translation>Pilih folder untuk dibandingkan</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Pilih</translation>
    </message>
    <message>
        <source>Compare Two Folders</source>
        <translation>Bandingkan Dua Folder</translation>
    </message>
    <message>
        <source>Compare file names, sizes and modification dates before safely copying missing items.</source>
        <translation>Bandingkan nama fail, saiz dan tarikh pengubahsuaian sebelum menyalin item yang tiada dengan selamat.</translation>
    </message>
    <message>
        <source>Left folder</source>
        <translation>Folder kiri</translation>
    </message>
    <message>
        <source>Right folder</source>
        <translation>Folder kanan</translation>
    </message>
    <message>
        <source>Left only</source>
        <translation>Kiri sahaja</translation>
    </message>
    <message>
        <source>Right only</source>
        <translation>Kanan sahaja</translation>
    </message>
    <message>
        <source>Different</source>
        <translation>Berbeza</translation>
    </message>
    <message>
        <source>Same</source>
        <translation>Sama</translation>
    </message>
    <message>
        <source>Show identical</source>
        <translation>Tunjukkan yang serupa</translation>
    </message>
    <message>
        <source>Copy missing to Right</source>
        <translation>Salin yang tiada ke Kanan</translation>
    </message>
    <message>
        <source>Copy missing to Left</source>
        <translation>Salin yang tiada ke Kiri</translation>
    </message>
    <message>
        <source>Comparing…</source>
        <translation>Membandingkan…</translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>Bandingkan</translation>
    </message>
</context>
<context>
    <name>FolderHoverPreviewCard</name>
    <message>
        <source>Loading folder preview…</source>
        <translation>Memuatkan pratonton folder…</translation>
    </message>
    <message>
        <source>Folder contents are unavailable</source>
        <translation>Kandungan folder tidak tersedia</translation>
    </message>
    <message>
        <source>This folder is empty</source>
        <translation>Folder ini kosong</translation>
    </message>
    <message>
        <source>More items…</source>
        <translation>Lagi item…</translation>
    </message>
</context>
<context>
    <name>GalleryCropSheet</name>
    <message>
        <source>Crop Image</source>
        <translation>Pangkas Imej</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Set Semula</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Kiri</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Atas</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Lebar</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Tinggi</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
    <message>
        <source>Apply Crop</source>
        <translation>Guna Pangkasan</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
</context>
<context>
    <name>GalleryEditedCopy</name>
    <message>
        <source>Could not save edited image</source>
        <translation>Tidak dapat menyimpan imej yang disunting</translation>
    </message>
    <message>
        <source>The edited copy cannot replace “%1”, the picture it is made from. Choose another name.</source>
        <translation>Salinan yang disunting tidak boleh menggantikan “%1”, imej asal salinan itu. Pilih nama lain.</translation>
    </message>
</context>
<context>
    <name>GalleryEmptyState</name>
    <message>
        <source>No visual files in this folder</source>
        <translation>Tiada fail visual dalam folder ini</translation>
    </message>
    <message>
        <source>Gallery shows photos, videos and PDFs. Switch to List or Icons to browse every file.</source>
        <translation>Galeri menunjukkan foto, video dan PDF. Tukar ke Senarai atau Ikon untuk melayari setiap fail.</translation>
    </message>
</context>
<context>
    <name>GalleryFilmstripModel</name>
    <message>
        <source>Select photo in gallery</source>
        <translation>Pilih foto dalam galeri</translation>
    </message>
</context>
<context>
    <name>GalleryMainPreview</name>
    <message>
        <source>Save Edited Image</source>
        <translation>Simpan Imej yang Disunting</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Zum keluar</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Zum masuk</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Pangkas</translation>
    </message>
    <message>
        <source>Flip horizontally</source>
        <translation>Balikkan secara mendatar</translation>
    </message>
    <message>
        <source>Flip vertically</source>
        <translation>Balikkan secara menegak</translation>
    </message>
    <message>
        <source>Rotate left</source>
        <translation>Putar ke kiri</translation>
    </message>
    <message>
        <source>Rotate right</source>
        <translation>Putar ke kanan</translation>
    </message>
    <message>
        <source>Reset edits</source>
        <translation>Set semula suntingan</translation>
    </message>
    <message>
        <source>Save edited copy</source>
        <translation>Simpan salinan yang disunting</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Simpan Sebagai</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>Disimpan %1</translation>
    </message>
    <message>
        <source>Preview disabled for a potentially risky file</source>
        <translation>Pratonton dilumpuhkan untuk fail yang berpotensi berisiko</translation>
    </message>
    <message>
        <source>Preview is available after downloading this SFTP file</source>
        <translation>Pratonton tersedia selepas memuat turun fail SFTP ini</translation>
    </message>
    <message>
        <source>Loading preview…</source>
        <translation>Memuatkan pratonton…</translation>
    </message>
</context>
<context>
    <name>GalleryView</name>
    <message>
        <source>Previous photo</source>
        <translation>Foto sebelumnya</translation>
    </message>
    <message>
        <source>Next photo</source>
        <translation>Foto seterusnya</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 daripada %2</translation>
    </message>
</context>
<context>
    <name>GitBranchesTab</name>
    <message>
        <source>New branch name</source>
        <translation>Nama cabang baharu</translation>
    </message>
    <message>
        <source>Create and Switch</source>
        <translation>Cipta dan Tukar</translation>
    </message>
    <message>
        <source>Switch</source>
        <translation>Tukar</translation>
    </message>
    <message>
        <source>Merge into Current</source>
        <translation>Gabung ke Cabang Semasa</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Padam</translation>
    </message>
</context>
<context>
    <name>GitChangesTab</name>
    <message>
        <source>Staged</source>
        <translation>Disediakan</translation>
    </message>
    <message>
        <source>Changes</source>
        <translation>Perubahan</translation>
    </message>
    <message>
        <source>Stage</source>
        <translation>Sedia</translation>
    </message>
    <message>
        <source>Unstage</source>
        <translation>Nyahsedia</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Buang</translation>
    </message>
    <message>
        <source>Diff</source>
        <translation>Beza</translation>
    </message>
    <message>
        <source>Commit message</source>
        <translation>Mesej komit</translation>
    </message>
    <message>
        <source>Commit</source>
        <translation>Komit</translation>
    </message>
</context>
<context>
    <name>GitCloneSheet</name>
    <message>
        <source>Clone Git Repository</source>
        <translation>Klon Repositori Git</translation>
    </message>
    <message>
        <source>Repository URL or local path</source>
        <translation>URL repositori atau laluan setempat</translation>
    </message>
    <message>
        <source>New destination folder</source>
        <translation>Folder destinasi baharu</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Pilih…</translation>
    </message>
    <message>
        <source>Choose a new or empty destination folder. Corvalent does not send credentials; Git uses your existing SSH keys or credential helper.</source>
        <translation>Pilih folder destinasi yang baharu atau kosong. Corvalent tidak menghantar kelayakan; Git menggunakan kunci SSH atau pembantu kelayakan anda yang sedia ada.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
    <message>
        <source>Clone</source>
        <translation>Klon</translation>
    </message>
    <message>
        <source>Choose Destination Folder</source>
        <translation>Pilih Folder Destinasi</translation>
    </message>
</context>
<context>
    <name>GitCommands</name>
    <message>
        <source>Git could not be started: %1</source>
        <translation>Git tidak dapat dimulakan: %1</translation>
    </message>
    <message>
        <source>Git command failed.</source>
        <translation>Perintah Git gagal.</translation>
    </message>
    <message>
        <source>Enter a branch name.</source>
        <translation>Masukkan nama cabang.</translation>
    </message>
    <message>
        <source>Enter a remote name and URL.</source>
        <translation>Masukkan nama dan URL remote.</translation>
    </message>
    <message>
        <source>Enter a remote URL.</source>
        <translation>Masukkan URL remote.</translation>
    </message>
    <message>
        <source>No textual diff is available for this item.</source>
        <translation>Tiada diff teks tersedia untuk item ini.</translation>
    </message>
    <message>
        <source>“%1” could not be removed: %2</source>
        <translation>“%1” tidak dapat dialih keluar: %2</translation>
    </message>
    <message>
        <source>Refusing to remove a file outside this repository.</source>
        <translation>Enggan mengalih keluar fail di luar repositori ini.</translation>
    </message>
    <message>
        <source>“%1” holds a Git repository of its own and was not removed.</source>
        <translation>“%1” mengandungi repositori Git tersendiri dan tidak dialih keluar.</translation>
    </message>
    <message>
        <source>Enter a repository URL or local Git path.</source>
        <translation>Masukkan URL repositori atau laluan Git setempat.</translation>
    </message>
    <message>
        <source>Git needs your name and email address to record a commit, and none is set for this account. Set them once in a terminal:

git config --global user.name &quot;Your Name&quot;
git config --global user.email &quot;you@example.com&quot;

Then try again.</source>
        <translation>Git memerlukan nama dan alamat e-mel anda untuk merekodkan komit, dan kedua-duanya belum ditetapkan untuk akaun ini. Tetapkan sekali dalam terminal:

git config --global user.name &quot;Nama Anda&quot;
git config --global user.email &quot;anda@example.com&quot;

Kemudian cuba lagi.</translation>
    </message>
    <message>
        <source>The stashes were changed outside this window, so “%1” is no longer the stash that was shown. Nothing was changed. The list has been reloaded: check it and try again.</source>
        <translation>Simpanan telah diubah di luar tetingkap ini, jadi “%1” bukan lagi simpanan yang ditunjukkan. Tiada apa-apa yang diubah. Senarai telah dimuat semula: semak senarai itu dan cuba lagi.</translation>
    </message>
</context>
<context>
    <name>GitFileChange</name>
    <message>
        <source>Conflict</source>
        <translation>Konflik</translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation>Dipadam</translation>
    </message>
    <message>
        <source>Renamed</source>
        <translation>Dinamakan semula</translation>
    </message>
    <message>
        <source>Copied</source>
        <translation>Disalin</translation>
    </message>
    <message>
        <source>Added</source>
        <translation>Ditambah</translation>
    </message>
    <message>
        <source>Untracked</source>
        <translation>Tidak dijejak</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Diubah suai</translation>
    </message>
    <message>
        <source>Changed</source>
        <translation>Berubah</translation>
    </message>
</context>
<context>
    <name>GitHistoryTab</name>
    <message>
        <source>No commits yet</source>
        <translation>Belum ada komit</translation>
    </message>
</context>
<context>
    <name>GitIgnoreTab</name>
    <message>
        <source>Patterns here apply to untracked files in this repository. Existing tracked files stay tracked.</source>
        <translation>Corak di sini terpakai pada fail tidak dijejak dalam repositori ini. Fail dijejak yang sedia ada kekal dijejak.</translation>
    </message>
    <message>
        <source>Save .gitignore</source>
        <translation>Simpan .gitignore</translation>
    </message>
</context>
<context>
    <name>GitNoRepositoryView</name>
    <message>
        <source>No Git repository at this location</source>
        <translation>Tiada repositori Git di lokasi ini</translation>
    </message>
    <message>
        <source>Initialize Repository</source>
        <translation>Mulakan Repositori</translation>
    </message>
    <message>
        <source>Clone Repository…</source>
        <translation>Klon Repositori…</translation>
    </message>
    <message>
        <source>Working…</source>
        <translation>Sedang berfungsi…</translation>
    </message>
</context>
<context>
    <name>GitRepositoryHeader</name>
    <message>
        <source>Refresh</source>
        <translation>Muat Semula</translation>
    </message>
    <message numerus="yes">
        <source>%n conflict(s)</source>
        <translation>
            <numerusform>%n konflik</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n change(s)</source>
        <translation>
            <numerusform>%n perubahan</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GitRepositoryOperation</name>
    <message>
        <source>Merge in progress</source>
        <translation>Penggabungan sedang berjalan</translation>
    </message>
    <message>
        <source>Rebase in progress</source>
        <translation>Rebase sedang berjalan</translation>
    </message>
    <message>
        <source>Cherry-pick in progress</source>
        <translation>Cherry-pick sedang berjalan</translation>
    </message>
</context>
<context>
    <name>GitRepositorySnapshot</name>
    <message>
        <source>No commits</source>
        <translation>Tiada komit</translation>
    </message>
</context>
<context>
    <name>GitStashTab</name>
    <message>
        <source>Optional stash message</source>
        <translation>Mesej simpanan (pilihan)</translation>
    </message>
    <message>
        <source>Stash Changes</source>
        <translation>Simpan Perubahan</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Guna</translation>
    </message>
    <message>
        <source>Drop</source>
        <translation>Gugurkan</translation>
    </message>
</context>
<context>
    <name>GitSyncTab</name>
    <message>
        <source>No fetch URL</source>
        <translation>Tiada URL ambil</translation>
    </message>
    <message>
        <source>Push: </source>
        <translation>Tolak: </translation>
    </message>
    <message>
        <source>Remotes</source>
        <translation>Repositori Jauh</translation>
    </message>
    <message>
        <source>Fetch</source>
        <translation>Ambil</translation>
    </message>
    <message>
        <source>Pull (Fast-forward)</source>
        <translation>Tarik (Mara Pantas)</translation>
    </message>
    <message>
        <source>Push</source>
        <translation>Tolak</translation>
    </message>
    <message>
        <source>Remote name</source>
        <translation>Nama repositori jauh</translation>
    </message>
    <message>
        <source>Repository URL</source>
        <translation>URL repositori</translation>
    </message>
    <message>
        <source>Add Remote</source>
        <translation>Tambah Repositori Jauh</translation>
    </message>
    <message>
        <source>Update URL</source>
        <translation>Kemas Kini URL</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Alih Keluar</translation>
    </message>
</context>
<context>
    <name>GitToolsModel</name>
    <message>
        <source>Select one changed file to view its diff.</source>
        <translation>Pilih satu fail yang berubah untuk melihat diffnya.</translation>
    </message>
    <message>
        <source>Loading diff…</source>
        <translation>Memuatkan diff…</translation>
    </message>
    <message>
        <source>The file is not UTF-8 text.</source>
        <translation>Fail ini bukan teks UTF-8.</translation>
    </message>
    <message>
        <source>“.gitignore” was not saved, because it could not be read: %1</source>
        <translation>“.gitignore” tidak disimpan kerana ia tidak dapat dibaca: %1</translation>
    </message>
</context>
<context>
    <name>GitToolsView</name>
    <message>
        <source>Initialize a Git repository here?</source>
        <translation>Mulakan repositori Git di sini?</translation>
    </message>
    <message>
        <source>This creates a .git folder in the current location. Existing files are not changed or committed.</source>
        <translation>Ini mencipta folder .git di lokasi semasa. Fail sedia ada tidak diubah atau dikomit.</translation>
    </message>
    <message>
        <source>Initialize Repository</source>
        <translation>Mulakan Repositori</translation>
    </message>
    <message>
        <source>Discard selected working changes?</source>
        <translation>Buang perubahan kerja yang dipilih?</translation>
    </message>
    <message>
        <source>Tracked working-tree edits are restored from the index. Selected untracked files are removed permanently. Staged changes are kept.</source>
        <translation>Suntingan pepohon kerja yang dijejak dipulihkan daripada indeks. Fail tidak dijejak yang dipilih dibuang secara kekal. Perubahan yang disediakan dikekalkan.</translation>
    </message>
    <message>
        <source>Discard Changes</source>
        <translation>Buang Perubahan</translation>
    </message>
    <message>
        <source>Delete this branch?</source>
        <translation>Padam cabang ini?</translation>
    </message>
    <message>
        <source>Git only deletes a branch that has already been merged. It will refuse an unmerged branch.</source>
        <translation>Git hanya memadam cabang yang telah digabungkan. Ia akan menolak cabang yang belum digabungkan.</translation>
    </message>
    <message>
        <source>Delete Branch</source>
        <translation>Padam Cabang</translation>
    </message>
    <message>
        <source>Drop this stash permanently?</source>
        <translation>Gugurkan simpanan ini secara kekal?</translation>
    </message>
    <message>
        <source>Drop Stash</source>
        <translation>Gugurkan Simpanan</translation>
    </message>
    <message>
        <source>Abort the current Git operation?</source>
        <translation>Batalkan operasi Git semasa?</translation>
    </message>
    <message>
        <source>This returns the repository to the state before the in-progress merge, rebase or cherry-pick.</source>
        <translation>Ini mengembalikan repositori kepada keadaan sebelum gabungan, asas semula atau petik ceri yang sedang berjalan.</translation>
    </message>
    <message>
        <source>Abort Operation</source>
        <translation>Batalkan Operasi</translation>
    </message>
    <message>
        <source>Remove this remote?</source>
        <translation>Alih keluar repositori jauh ini?</translation>
    </message>
    <message>
        <source>Remove Remote</source>
        <translation>Alih Keluar Repositori Jauh</translation>
    </message>
    <message>
        <source>Git</source>
        <translation>Git</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Tutup</translation>
    </message>
    <message>
        <source>Close Git</source>
        <translation>Tutup Git</translation>
    </message>
    <message>
        <source>Git section</source>
        <translation>Bahagian Git</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>This deletes %1, “%2”.</source>
        <translation>Ini memadam %1, “%2”.</translation>
    </message>
</context>
<context>
    <name>HexEditorData</name>
    <message>
        <source>“%1” is not a local file.</source>
        <translation>“%1” bukan fail tempatan.</translation>
    </message>
    <message>
        <source>“%1” no longer exists: %2</source>
        <translation>“%1” tidak lagi wujud: %2</translation>
    </message>
</context>
<context>
    <name>HexEditorError</name>
    <message>
        <source>This file is %1. Hex Editor currently supports files up to %2.</source>
        <translation>Fail ini bersaiz %1. Editor Heks pada masa ini menyokong fail sehingga %2.</translation>
    </message>
</context>
<context>
    <name>HexEditorModel</name>
    <message>
        <source>Editing is disabled because this file is potentially risky: %1.</source>
        <translation>Penyuntingan dilumpuhkan kerana fail ini berpotensi berisiko: %1.</translation>
    </message>
    <message>
        <source>Clipboard does not contain hexadecimal bytes. Use values such as DE AD BE EF.</source>
        <translation>Papan keratan tidak mengandungi bait perenambelasan. Gunakan nilai seperti DE AD BE EF.</translation>
    </message>
    <message>
        <source>Clipboard does not contain text.</source>
        <translation>Papan keratan tidak mengandungi teks.</translation>
    </message>
    <message>
        <source>Select a byte before pasting.</source>
        <translation>Pilih satu bait sebelum menampal.</translation>
    </message>
    <message>
        <source>Could not save %1: %2</source>
        <translation>Tidak dapat menyimpan %1: %2</translation>
    </message>
    <message>
        <source>Enter hexadecimal bytes such as DE AD BE EF.</source>
        <translation>Masukkan bait perenambelasan seperti DE AD BE EF.</translation>
    </message>
    <message>
        <source>Enter text to search for.</source>
        <translation>Masukkan teks untuk dicari.</translation>
    </message>
    <message>
        <source>No match found.</source>
        <translation>Tiada padanan ditemui.</translation>
    </message>
    <message>
        <source>Enter a valid byte offset, for example 128 or 0x80.</source>
        <translation>Masukkan ofset bait yang sah, contohnya 128 atau 0x80.</translation>
    </message>
    <message numerus="yes">
        <source>Only %n byte(s) were pasted because the selection reaches the end of the file.</source>
        <translation>
            <numerusform>Hanya %n bait ditampal kerana pilihan mencapai hujung fail.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HexEditorView</name>
    <message>
        <source>Hex Editor</source>
        <translation>Editor Heks</translation>
    </message>
    <message>
        <source>Loading file…</source>
        <translation>Memuatkan fail…</translation>
    </message>
    <message>
        <source>File could not be opened</source>
        <translation>Fail tidak dapat dibuka</translation>
    </message>
    <message>
        <source>Hex Editor supports local regular files up to 8 MB.</source>
        <translation>Editor Heks menyokong fail tempatan biasa sehingga 8 MB.</translation>
    </message>
    <message>
        <source>View only</source>
        <translation>Lihat sahaja</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Buat Asal</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Buat Semula</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Salin</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Tampal</translation>
    </message>
    <message>
        <source>Paste Hex (Overwrite)</source>
        <translation>Tampal Heks (Tulis Ganti)</translation>
    </message>
    <message>
        <source>Paste Text as Bytes (Overwrite)</source>
        <translation>Tampal Teks sebagai Bait (Tulis Ganti)</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Tutup</translation>
    </message>
    <message>
        <source>Search mode</source>
        <translation>Mod carian</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Teks</translation>
    </message>
    <message>
        <source>Hex</source>
        <translation>Heks</translation>
    </message>
    <message>
        <source>Find Next</source>
        <translation>Cari Seterusnya</translation>
    </message>
    <message>
        <source>Offset</source>
        <translation>Ofset</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Pergi</translation>
    </message>
    <message>
        <source>Click a byte to edit. Shift-click selects a range. Copy and paste use overwrite mode to preserve the file size.</source>
        <translation>Klik satu bait untuk menyunting. Shift-klik memilih julat. Salin dan tampal menggunakan mod tulis ganti untuk mengekalkan saiz fail.</translation>
    </message>
    <message>
        <source>DE AD BE EF</source>
        <translation>DE AD BE EF</translation>
    </message>
    <message>
        <source>Search text</source>
        <translation>Cari teks</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>Menyimpan…</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Simpan</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Save Anyway</source>
        <translation>Simpan Juga</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Muat Semula</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s) selected</source>
        <translation>
            <numerusform>%n bait dipilih</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HexGridModel</name>
    <message>
        <source>Edit this byte as an ASCII character</source>
        <translation>Sunting bait ini sebagai aksara ASCII</translation>
    </message>
    <message>
        <source>Edit this byte as two hexadecimal digits</source>
        <translation>Sunting bait ini sebagai dua digit perenambelasan</translation>
    </message>
</context>
<context>
    <name>HiddenCopies</name>
    <message>
        <source>The folder %1 could not be created: %2</source>
        <translation>Folder %1 tidak dapat dicipta: %2</translation>
    </message>
    <message>
        <source>The hidden copy of “%1” could not be recorded: %2</source>
        <translation>Salinan tersembunyi “%1” tidak dapat direkodkan: %2</translation>
    </message>
    <message>
        <source>%1 (before the interrupted save)</source>
        <translation>%1 (sebelum simpanan yang terganggu)</translation>
    </message>
    <message>
        <source>A save of “%1” was cut short: its contents from before the save were put back.</source>
        <translation>Simpanan “%1” terputus: kandungannya dari sebelum simpanan itu telah dikembalikan.</translation>
    </message>
    <message>
        <source>“%1” changed after a save of it was cut short, so it was left as it is. Its contents from before the save are in “%2”.</source>
        <translation>“%1” berubah selepas simpanannya terputus, jadi ia dibiarkan seperti sedia ada. Kandungannya dari sebelum simpanan itu ada dalam “%2”.</translation>
    </message>
    <message>
        <source>“%1” changed after a save of it was cut short, so it was left as it is. Its contents from before the save could not be put beside it (%2) and are kept in “%3”.</source>
        <translation>“%1” berubah selepas simpanannya terputus, jadi ia dibiarkan seperti sedia ada. Kandungannya dari sebelum simpanan itu tidak dapat diletakkan di sebelahnya (%2) dan disimpan dalam “%3”.</translation>
    </message>
    <message>
        <source>A save of “%1” was cut short, and its contents from before the save in “%2” cannot be read now (%3). The next start tries again.</source>
        <translation>Simpanan “%1” terputus, dan kandungannya dari sebelum simpanan itu dalam “%2” tidak dapat dibaca sekarang (%3). Permulaan seterusnya akan mencuba lagi.</translation>
    </message>
    <message>
        <source>A save of “%1” was cut short, and the file cannot be examined now (%2). Its contents from before the save are kept in “%3”, and the next start tries again.</source>
        <translation>Simpanan “%1” terputus, dan fail itu tidak dapat diperiksa sekarang (%2). Kandungannya dari sebelum simpanan itu disimpan dalam “%3”, dan permulaan seterusnya akan mencuba lagi.</translation>
    </message>
    <message>
        <source>A save of “%1” was cut short, and its contents from before the save could not be put back (%2). They are kept in “%3”, and the next start tries again.</source>
        <translation>Simpanan “%1” terputus, dan kandungannya dari sebelum simpanan itu tidak dapat dikembalikan (%2). Kandungan itu disimpan dalam “%3”, dan permulaan seterusnya akan mencuba lagi.</translation>
    </message>
    <message>
        <source>A save of “%1” was cut short, and its backup “%2” is no longer there: it was moved, renamed or removed since. The file itself, under whatever name it has now, may be left half-written; the backup, wherever it is, holds its contents from before the save.</source>
        <translation>Simpanan “%1” terputus, dan sandarannya “%2” tiada lagi di situ: ia telah dialihkan, dinamakan semula atau dibuang sejak itu. Fail itu sendiri, di bawah apa jua nama yang dimilikinya kini, mungkin tertinggal separuh ditulis; sandaran itu, di mana pun ia berada, menyimpan kandungannya dari sebelum simpanan itu.</translation>
    </message>
    <message>
        <source>A save of “%1” was cut short, and that name no longer leads to the file: it was moved, renamed or replaced since. The file itself, under whatever name it has now, may be left half-written. Its contents from before the save are in “%2”.</source>
        <translation>Simpanan “%1” terputus, dan nama itu tidak lagi membawa kepada fail tersebut: ia telah dialihkan, dinamakan semula atau diganti sejak itu. Fail itu sendiri, di bawah apa jua nama yang dimilikinya kini, mungkin tertinggal separuh ditulis. Kandungannya dari sebelum simpanan itu berada dalam “%2”.</translation>
    </message>
    <message>
        <source>A save of “%1” was cut short, and that name no longer leads to the file: it was moved, renamed or replaced since. The file itself, under whatever name it has now, may be left half-written. Its contents from before the save could not be put beside it (%2) and are kept in “%3”.</source>
        <translation>Simpanan “%1” terputus, dan nama itu tidak lagi membawa kepada fail tersebut: ia telah dialihkan, dinamakan semula atau diganti sejak itu. Fail itu sendiri, di bawah apa jua nama yang dimilikinya kini, mungkin tertinggal separuh ditulis. Kandungannya dari sebelum simpanan itu tidak dapat diletakkan di sebelahnya (%2) dan disimpan dalam “%3”.</translation>
    </message>
    <message>
        <source>A save was cut short, and its record cannot be read, so the file it was writing is not known and may be left half-written. Its contents from before the save are kept in “%1”.</source>
        <translation>Satu simpanan terputus, dan rekodnya tidak dapat dibaca, jadi fail yang sedang ditulisnya tidak diketahui dan mungkin tertinggal separuh ditulis. Kandungannya dari sebelum simpanan itu disimpan dalam “%1”.</translation>
    </message>
    <message>
        <source>Nothing that interrupted saves left was cleared: the folder “%1” that records them is not a private folder of yours (it is a link, another user&apos;s, or open to others).</source>
        <translation>Tiada apa yang ditinggalkan oleh simpanan yang terputus dibersihkan: folder “%1” yang merekodkannya bukan folder peribadi anda (ia pautan, milik pengguna lain, atau terbuka kepada orang lain).</translation>
    </message>
</context>
<context>
    <name>HostKeyTrustPrompt</name>
    <message>
        <source>SSH Host Identity Changed</source>
        <translation>Identiti Hos SSH Berubah</translation>
    </message>
    <message>
        <source>Trust SSH Host?</source>
        <translation>Percayai Hos SSH?</translation>
    </message>
    <message>
        <source>The SSH key for %1 is different from the saved key. This can indicate a server reinstall or a man-in-the-middle attack.

New fingerprint:
%2</source>
        <translation>Kunci SSH untuk %1 berbeza daripada kunci yang disimpan. Ini boleh menunjukkan pelayan dipasang semula atau serangan orang tengah.

Cap jari baharu:
%2</translation>
    </message>
    <message>
        <source>Corvalent has not connected to %1 before. Verify this SHA-256 fingerprint with the server administrator:

%2</source>
        <translation>Corvalent belum pernah bersambung ke %1. Sahkan cap jari SHA-256 ini dengan pentadbir pelayan:

%2</translation>
    </message>
    <message>
        <source>Cancel Connection</source>
        <translation>Batalkan Sambungan</translation>
    </message>
    <message>
        <source>Trust &amp; Connect</source>
        <translation>Percaya &amp; Sambung</translation>
    </message>
    <message>
        <source>Trust New Key</source>
        <translation>Percayai Kunci Baharu</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
</context>
<context>
    <name>InlineFilePreview</name>
    <message>
        <source>Preview unavailable.</source>
        <translation>Pratonton tidak tersedia.</translation>
    </message>
    <message>
        <source>Loading preview…</source>
        <translation>Memuatkan pratonton…</translation>
    </message>
    <message>
        <source>Preview disabled for a potentially risky file</source>
        <translation>Pratonton dilumpuhkan untuk fail yang berpotensi berisiko</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Main</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Jeda</translation>
    </message>
    <message>
        <source>Play Audio</source>
        <translation>Main Audio</translation>
    </message>
    <message>
        <source>Pause Audio</source>
        <translation>Jeda Audio</translation>
    </message>
    <message>
        <source>This video cannot be played here.</source>
        <translation>Video ini tidak dapat dimainkan di sini.</translation>
    </message>
    <message>
        <source>This audio cannot be played here.</source>
        <translation>Audio ini tidak dapat dimainkan di sini.</translation>
    </message>
</context>
<context>
    <name>ItemRename</name>
    <message>
        <source>The rename could not be recorded in the operation journal.</source>
        <translation>Penamaan semula tidak dapat direkodkan dalam jurnal operasi.</translation>
    </message>
</context>
<context>
    <name>LanguagePage</name>
    <message>
        <source>Application language</source>
        <translation>Bahasa aplikasi</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Bahasa</translation>
    </message>
    <message>
        <source>Restart required for complete translation</source>
        <translation>Mula semula diperlukan untuk terjemahan lengkap</translation>
    </message>
    <message>
        <source>Window content changes immediately. The menu bar and system dialogs finish switching language after Corvalent restarts.</source>
        <translation>Kandungan tetingkap berubah serta-merta. Bar menu dan dialog sistem selesai bertukar bahasa selepas Corvalent dimulakan semula.</translation>
    </message>
</context>
<context>
    <name>LocalFolderListing</name>
    <message>
        <source>The folder %1 could not be read: %2</source>
        <translation>Folder %1 tidak dapat dibaca: %2</translation>
    </message>
</context>
<context>
    <name>LocalLocationBackend</name>
    <message numerus="yes">
        <source>The folder &quot;%1&quot; did not answer within %n second(s). Its drive or network mount may have stopped responding.</source>
        <translation>
            <numerusform>Folder &quot;%1&quot; tidak menjawab dalam masa %n saat. Pemacu atau lekapan rangkaiannya mungkin telah berhenti bertindak balas.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LocalTransferJob</name>
    <message>
        <source>Undo could not restore all items:
</source>
        <translation>Buat asal tidak dapat memulihkan semua item:
</translation>
    </message>
    <message>
        <source>Redo could not copy or move all items:
</source>
        <translation>Buat semula tidak dapat menyalin atau mengalihkan semua item:
</translation>
    </message>
    <message numerus="yes">
        <source>%1 %n item(s) from %2 to %3…</source>
        <translation>
            <numerusform>%1 %n item dari %2 ke %3…</numerusform>
        </translation>
    </message>
    <message>
        <source>Moving</source>
        <translation>Mengalihkan</translation>
    </message>
    <message>
        <source>Copying</source>
        <translation>Menyalin</translation>
    </message>
    <message>
        <source>: recovery journal could not be updated</source>
        <translation>: jurnal pemulihan tidak dapat dikemas kini</translation>
    </message>
    <message>
        <source>: recovery journal could not record the replaced item</source>
        <translation>: jurnal pemulihan tidak dapat merekodkan item yang digantikan</translation>
    </message>
    <message>
        <source>recovery journal could not be updated</source>
        <translation>jurnal pemulihan tidak dapat dikemas kini</translation>
    </message>
    <message>
        <source> — recovery: </source>
        <translation> — pemulihan: </translation>
    </message>
    <message>
        <source>: recovery journal could not be finalized</source>
        <translation>: jurnal pemulihan tidak dapat dimuktamadkan</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Alih</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Salin</translation>
    </message>
    <message numerus="yes">
        <source>Moved %n item(s) to %1</source>
        <translation>
            <numerusform>%n item dialihkan ke %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Copied %n item(s) to %1</source>
        <translation>
            <numerusform>%n item disalin ke %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> — skipped %n</source>
        <translation>
            <numerusform> — %n dilangkau</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MainMenuBar</name>
    <message>
        <source>Theme</source>
        <translation>Tema</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Bahasa</translation>
    </message>
    <message>
        <source>Corvalent</source>
        <translation>Corvalent</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fail</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Sunting</translation>
    </message>
    <message>
        <source>File Ops</source>
        <translation>Operasi Fail</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Pergi</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Pelayan</translation>
    </message>
</context>
<context>
    <name>MainWindowToolbar</name>
    <message>
        <source>Dual Pane</source>
        <translation>Dwi Panel</translation>
    </message>
    <message>
        <source>Toggle dual pane</source>
        <translation>Togol dwi panel</translation>
    </message>
    <message>
        <source>Swap Panes</source>
        <translation>Tukar Panel</translation>
    </message>
    <message>
        <source>Swap the left and right panes without moving files</source>
        <translation>Tukar panel kiri dan kanan tanpa memindahkan fail</translation>
    </message>
    <message>
        <source>Hide hidden files</source>
        <translation>Sembunyikan fail tersembunyi</translation>
    </message>
    <message>
        <source>Show hidden files</source>
        <translation>Tunjukkan fail tersembunyi</translation>
    </message>
    <message>
        <source>Hide hidden files in both panes</source>
        <translation>Sembunyikan fail tersembunyi dalam kedua-dua panel</translation>
    </message>
    <message>
        <source>Show hidden files in both panes</source>
        <translation>Tunjukkan fail tersembunyi dalam kedua-dua panel</translation>
    </message>
    <message>
        <source>Hide command bar</source>
        <translation>Sembunyikan bar arahan</translation>
    </message>
    <message>
        <source>Show command bar</source>
        <translation>Tunjukkan bar arahan</translation>
    </message>
    <message>
        <source>Hide shared command bar</source>
        <translation>Sembunyikan bar arahan kongsi</translation>
    </message>
    <message>
        <source>Show shared command bar</source>
        <translation>Tunjukkan bar arahan kongsi</translation>
    </message>
</context>
<context>
    <name>MdnsBrowser</name>
    <message>
        <source>Shared computers cannot be found: the mDNS service (avahi-daemon) is not running on this computer.</source>
        <translation>Komputer yang dikongsi tidak dapat ditemui: perkhidmatan mDNS (avahi-daemon) tidak berjalan pada komputer ini.</translation>
    </message>
</context>
<context>
    <name>MountedVolumes</name>
    <message>
        <source>File System</source>
        <translation>Sistem Fail</translation>
    </message>
</context>
<context>
    <name>MoveDestinations</name>
    <message>
        <source>Home</source>
        <translation>Rumah</translation>
    </message>
</context>
<context>
    <name>NetworkBrowserView</name>
    <message>
        <source>Network Locations</source>
        <translation>Lokasi Rangkaian</translation>
    </message>
    <message>
        <source>Mounted network drives</source>
        <translation>Pemacu rangkaian yang dilekapkan</translation>
    </message>
    <message>
        <source>Shared computers</source>
        <translation>Komputer yang dikongsi</translation>
    </message>
    <message>
        <source>Only computers announcing SMB or AFP file sharing through mDNS appear here. Corvalent does not scan your network.</source>
        <translation>Hanya komputer yang mengumumkan perkongsian fail SMB atau AFP melalui mDNS dipaparkan di sini. Corvalent tidak mengimbas rangkaian anda.</translation>
    </message>
    <message>
        <source>Mounted drives and shared computers available on this local network</source>
        <translation>Pemacu yang dilekapkan dan komputer yang dikongsi yang tersedia pada rangkaian tempatan ini</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Muat Semula</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Selesai</translation>
    </message>
    <message>
        <source>No mounted network drives</source>
        <translation>Tiada pemacu rangkaian yang dilekapkan</translation>
    </message>
    <message>
        <source>Connect an SMB, AFP, NFS, FTP or WebDAV location to see it here.</source>
        <translation>Sambungkan lokasi SMB, AFP, NFS, FTP atau WebDAV untuk melihatnya di sini.</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Buka</translation>
    </message>
    <message>
        <source>Searching for shared computers…</source>
        <translation>Mencari komputer yang dikongsi…</translation>
    </message>
    <message>
        <source>No shared computers found</source>
        <translation>Tiada komputer yang dikongsi ditemui</translation>
    </message>
    <message>
        <source>Ensure the computer is on the same network and has File Sharing enabled.</source>
        <translation>Pastikan komputer berada pada rangkaian yang sama dan Perkongsian Fail didayakan.</translation>
    </message>
    <message>
        <source>Resolving %1 address…</source>
        <translation>Menyelesaikan alamat %1…</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Sambung</translation>
    </message>
    <message>
        <source>Browse mounted network drives and shared computers on this LAN</source>
        <translation>Layari pemacu rangkaian yang dilekapkan dan komputer yang dikongsi pada LAN ini</translation>
    </message>
</context>
<context>
    <name>NewFileTemplate</name>
    <message>
        <source>Text File</source>
        <translation>Fail Teks</translation>
    </message>
    <message>
        <source>PHP File</source>
        <translation>Fail PHP</translation>
    </message>
    <message>
        <source>HTML File</source>
        <translation>Fail HTML</translation>
    </message>
    <message>
        <source>CSS File</source>
        <translation>Fail CSS</translation>
    </message>
    <message>
        <source>JavaScript File</source>
        <translation>Fail JavaScript</translation>
    </message>
    <message>
        <source>JSON File</source>
        <translation>Fail JSON</translation>
    </message>
    <message>
        <source>Markdown File</source>
        <translation>Fail Markdown</translation>
    </message>
    <message>
        <source>Empty File…</source>
        <translation>Fail Kosong…</translation>
    </message>
</context>
<context>
    <name>NoReplaceMove</name>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1 was moved while it was being removed.</source>
        <translation>%1 telah dipindahkan semasa ia sedang dibuang.</translation>
    </message>
</context>
<context>
    <name>OperationActivityRow</name>
    <message>
        <source>In progress</source>
        <translation>Sedang berjalan</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Selesai</translation>
    </message>
    <message>
        <source>Completed with errors</source>
        <translation>Selesai dengan ralat</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Dibatalkan</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
    <message>
        <source>Cancelling…</source>
        <translation>Membatalkan…</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Cuba Lagi</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Buat Asal</translation>
    </message>
    <message>
        <source>%1 completed</source>
        <translation>%1 selesai</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>%1 gagal</translation>
    </message>
    <message>
        <source>Cancellation requested</source>
        <translation>Pembatalan diminta</translation>
    </message>
</context>
<context>
    <name>OperationCenterView</name>
    <message>
        <source>No file operations yet</source>
        <translation>Belum ada operasi fail</translation>
    </message>
    <message>
        <source>Copy, move, delete, compress, or extract files to see progress here.</source>
        <translation>Salin, alih, padam, mampatkan atau ekstrak fail untuk melihat kemajuan di sini.</translation>
    </message>
    <message>
        <source>Operation Center</source>
        <translation>Pusat Operasi</translation>
    </message>
    <message>
        <source>Monitor file operations, cancel safely, and undo the latest completed operation.</source>
        <translation>Pantau operasi fail, batalkan dengan selamat dan buat asal operasi terkini yang selesai.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Tutup</translation>
    </message>
    <message>
        <source>The latest 20 operations are kept until you clear them or close Corvalent.</source>
        <translation>20 operasi terkini disimpan sehingga anda mengosongkannya atau menutup Corvalent.</translation>
    </message>
    <message>
        <source>Clear Completed</source>
        <translation>Kosongkan yang Selesai</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Selesai</translation>
    </message>
    <message>
        <source>Show file operations</source>
        <translation>Tunjukkan operasi fail</translation>
    </message>
</context>
<context>
    <name>OperationQueueCard</name>
    <message>
        <source>Operation Queue</source>
        <translation>Baris Gilir Operasi</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Sedang berjalan</translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>Alih ke atas</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>Alih ke bawah</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Buang</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Dijeda</translation>
    </message>
    <message>
        <source>%1 / %2 running · %3 waiting</source>
        <translation>%1 / %2 berjalan · %3 menunggu</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Sambung Semula</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Jeda</translation>
    </message>
</context>
<context>
    <name>OperationRecovery</name>
    <message>
        <source>Resolve the interrupted file operation before starting another one.</source>
        <translation>Selesaikan operasi fail yang terganggu sebelum memulakan operasi lain.</translation>
    </message>
    <message>
        <source>copy</source>
        <translation>salin</translation>
    </message>
    <message>
        <source>move</source>
        <translation>alih</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>padam</translation>
    </message>
    <message>
        <source>Interrupted File Operation</source>
        <translation>Operasi Fail Terganggu</translation>
    </message>
    <message>
        <source>Restore Previous State</source>
        <translation>Pulihkan Keadaan Sebelumnya</translation>
    </message>
    <message>
        <source>Keep Current Files</source>
        <translation>Kekalkan Fail Semasa</translation>
    </message>
    <message>
        <source>Wait for the current file operation to finish.</source>
        <translation>Tunggu sehingga operasi fail semasa selesai.</translation>
    </message>
    <message>
        <source>Recovering interrupted file operation…</source>
        <translation>Memulihkan operasi fail yang terganggu…</translation>
    </message>
    <message>
        <source>Previous file state restored</source>
        <translation>Keadaan fail sebelumnya telah dipulihkan</translation>
    </message>
    <message>
        <source>Recovery completed with warnings</source>
        <translation>Pemulihan selesai dengan amaran</translation>
    </message>
    <message numerus="yes">
        <source>A %1 operation involving %n item(s) did not finish. Corvalent can roll it back to the previous safe state.</source>
        <translation>
            <numerusform>Operasi %1 yang melibatkan %n item tidak selesai. Corvalent boleh mengembalikannya ke keadaan selamat sebelumnya.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>OperationRollback</name>
    <message>
        <source>%1: the item is in Trash but its exact location was not recorded; restore it from Trash manually</source>
        <translation>%1: item itu berada dalam Tong Sampah tetapi lokasi tepatnya tidak direkodkan; pulihkannya dari Tong Sampah secara manual</translation>
    </message>
    <message>
        <source>%1: the item it replaced stays in Trash at %2</source>
        <translation>%1: item yang digantikannya kekal dalam Tong Sampah di %2</translation>
    </message>
    <message>
        <source>%1: the previous destination is in Trash but its exact location was not recorded; restore it from Trash manually</source>
        <translation>%1: destinasi sebelumnya berada dalam Tong Sampah tetapi lokasi tepatnya tidak direkodkan; pulihkannya dari Tong Sampah secara manual</translation>
    </message>
    <message>
        <source>%1: recovery could not safely distinguish the moved item from the previous destination</source>
        <translation>%1: pemulihan tidak dapat membezakan item yang dialihkan daripada destinasi sebelumnya dengan selamat</translation>
    </message>
    <message>
        <source>%1: the previous destination may be in Trash but its exact location was not recorded; check Trash</source>
        <translation>%1: destinasi sebelumnya mungkin berada dalam Tong Sampah tetapi lokasi tepatnya tidak direkodkan; semak Tong Sampah</translation>
    </message>
    <message>
        <source>%1: another item took its name; the item it replaced stays in Trash at %2</source>
        <translation>%1: item lain telah mengambil namanya; item yang digantikannya kekal dalam Tong Sampah di %2</translation>
    </message>
    <message>
        <source>%1: the copy in the Trash at %2 is complete, but the source could not be removed; both were kept</source>
        <translation>%1: salinan dalam Tong Sampah di %2 lengkap, tetapi sumber tidak dapat dibuang; kedua-duanya disimpan</translation>
    </message>
    <message>
        <source>%1: the copy at %2 is complete, but the source could not be removed; both were kept</source>
        <translation>%1: salinan di %2 lengkap, tetapi sumber tidak dapat dibuang; kedua-duanya disimpan</translation>
    </message>
</context>
<context>
    <name>OperationStatusBar</name>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Buat Asal</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Tutup</translation>
    </message>
    <message numerus="yes">
        <source>%n failed</source>
        <translation>
            <numerusform>%n gagal</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PHPPasswordHash</name>
    <message>
        <source>the connected SFTP server</source>
        <translation>pelayan SFTP yang disambungkan</translation>
    </message>
    <message>
        <source>A connected SFTP server is open (%1). Generate PHP Hash uses this server, so PHP is not required on this computer.</source>
        <translation>Pelayan SFTP yang disambungkan sedang dibuka (%1). Jana Cincangan PHP menggunakan pelayan ini, jadi PHP tidak diperlukan pada komputer ini.</translation>
    </message>
    <message>
        <source>PHP is not installed on this computer. Generate PHP Hash will run securely on the connected SFTP server (%1).</source>
        <translation>PHP tidak dipasang pada komputer ini. Jana Cincangan PHP akan berjalan dengan selamat pada pelayan SFTP yang disambungkan (%1).</translation>
    </message>
    <message>
        <source>PHP is available on this computer. The hash will be generated locally.</source>
        <translation>PHP tersedia pada komputer ini. Cincangan akan dijana secara setempat.</translation>
    </message>
    <message>
        <source>PHP is not installed on this computer. Connect to your SFTP server, open a remote folder, then open this tool again to generate the hash on the server.</source>
        <translation>PHP tidak dipasang pada komputer ini. Sambung ke pelayan SFTP anda, buka folder jauh, kemudian buka alat ini sekali lagi untuk menjana cincangan pada pelayan.</translation>
    </message>
    <message>
        <source>PHP could not generate a password hash.</source>
        <translation>PHP tidak dapat menjana cincangan kata laluan.</translation>
    </message>
    <message>
        <source>PHP is not installed on this computer. Connect to your SFTP server, open a remote folder, then use this tool to generate the hash on the server.</source>
        <translation>PHP tidak dipasang pada komputer ini. Sambung ke pelayan SFTP anda, buka folder jauh, kemudian gunakan alat ini untuk menjana cincangan pada pelayan.</translation>
    </message>
    <message>
        <source>The connected SFTP server does not have the php command. Install or enable PHP on the server, then try again.</source>
        <translation>Pelayan SFTP yang disambungkan tidak mempunyai arahan php. Pasang atau dayakan PHP pada pelayan, kemudian cuba lagi.</translation>
    </message>
    <message>
        <source>The connected SFTP server could not generate a PHP password hash.</source>
        <translation>Pelayan SFTP yang disambungkan tidak dapat menjana cincangan kata laluan PHP.</translation>
    </message>
</context>
<context>
    <name>PHPPasswordHashView</name>
    <message>
        <source>PHP Password Hash</source>
        <translation>Cincangan Kata Laluan PHP</translation>
    </message>
    <message>
        <source>Generate a password_hash(..., PASSWORD_DEFAULT) value without opening a terminal.</source>
        <translation>Jana nilai password_hash(..., PASSWORD_DEFAULT) tanpa membuka terminal.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Tutup</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>Kata laluan baharu</translation>
    </message>
    <message>
        <source>Enter a new password</source>
        <translation>Masukkan kata laluan baharu</translation>
    </message>
    <message>
        <source>Confirm the new password</source>
        <translation>Sahkan kata laluan baharu</translation>
    </message>
    <message>
        <source>PHP command</source>
        <translation>Arahan PHP</translation>
    </message>
    <message>
        <source>Generated hash</source>
        <translation>Cincangan yang dijana</translation>
    </message>
    <message>
        <source>Copy Hash</source>
        <translation>Salin Cincangan</translation>
    </message>
    <message>
        <source>Corvalent does not save passwords or hashes. Generation uses the authenticated SFTP server connection.</source>
        <translation>Corvalent tidak menyimpan kata laluan atau cincangan. Penjanaan menggunakan sambungan pelayan SFTP yang disahkan.</translation>
    </message>
    <message>
        <source>Corvalent does not save passwords or hashes. Without local PHP, connect to an SFTP server to generate a hash there.</source>
        <translation>Corvalent tidak menyimpan kata laluan atau cincangan. Tanpa PHP setempat, sambung ke pelayan SFTP untuk menjana cincangan di sana.</translation>
    </message>
    <message>
        <source>Hide passwords</source>
        <translation>Sembunyikan kata laluan</translation>
    </message>
    <message>
        <source>Show passwords</source>
        <translation>Tunjukkan kata laluan</translation>
    </message>
    <message>
        <source>The password stays in memory only while this sheet is open.</source>
        <translation>Kata laluan kekal dalam memori hanya semasa helaian ini dibuka.</translation>
    </message>
    <message>
        <source>Passwords match.</source>
        <translation>Kata laluan sepadan.</translation>
    </message>
    <message>
        <source>Enter the same password twice.</source>
        <translation>Masukkan kata laluan yang sama dua kali.</translation>
    </message>
    <message>
        <source>Generating…</source>
        <translation>Menjana…</translation>
    </message>
    <message>
        <source>Generate PHP Hash</source>
        <translation>Jana Cincangan PHP</translation>
    </message>
    <message>
        <source>Copy PHP Template</source>
        <translation>Salin Templat PHP</translation>
    </message>
    <message>
        <source>Copy PHP Command</source>
        <translation>Salin Arahan PHP</translation>
    </message>
    <message>
        <source>Copied %1</source>
        <translation>%1 disalin</translation>
    </message>
    <message>
        <source>The template uses the exact PHP form. Enter a password to create a command that uses Base64 rather than placing the password in clear text.</source>
        <translation>Templat menggunakan bentuk PHP yang tepat. Masukkan kata laluan untuk mencipta arahan yang menggunakan Base64 dan bukannya meletakkan kata laluan dalam teks biasa.</translation>
    </message>
    <message>
        <source>Base64 avoids exposing the password as a literal shell argument, but it is reversible. Treat the copied command as sensitive and run it promptly.</source>
        <translation>Base64 mengelakkan kata laluan terdedah sebagai argumen shell literal, tetapi ia boleh diterbalikkan. Anggap arahan yang disalin sebagai sensitif dan jalankannya dengan segera.</translation>
    </message>
</context>
<context>
    <name>PaneCommandBar</name>
    <message>
        <source>New</source>
        <translation>Baharu</translation>
    </message>
    <message>
        <source>New folder / tab</source>
        <translation>Folder / tab baharu</translation>
    </message>
    <message>
        <source>Delete (move to Trash)</source>
        <translation>Padam (pindahkan ke Tong Sampah)</translation>
    </message>
    <message>
        <source>Copy the selection to the other pane</source>
        <translation>Salin pilihan ke anak tetingkap yang satu lagi</translation>
    </message>
    <message>
        <source>Move the selection to the other pane</source>
        <translation>Alihkan pilihan ke anak tetingkap yang satu lagi</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Potong</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Salin</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Tampal</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Namakan Semula</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Alih</translation>
    </message>
    <message>
        <source>Quick Move selected files or folders</source>
        <translation>Alih Pantas fail atau folder yang dipilih</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Lagi</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Kongsi</translation>
    </message>
    <message>
        <source>Download remote files before sharing</source>
        <translation>Muat turun fail jauh sebelum berkongsi</translation>
    </message>
    <message>
        <source>Share by email, or copy the files for another program</source>
        <translation>Kongsi melalui e-mel, atau salin fail untuk program lain</translation>
    </message>
    <message>
        <source>Uninstall selected app (move its app file to Trash)</source>
        <translation>Nyahpasang aplikasi yang dipilih (pindahkan fail aplikasinya ke Tong Sampah)</translation>
    </message>
    <message>
        <source>Hide Details</source>
        <translation>Sembunyikan Butiran</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Tunjukkan Butiran</translation>
    </message>
    <message>
        <source>Utilities</source>
        <translation>Utiliti</translation>
    </message>
    <message>
        <source>Analyze storage, inspect archives, compare folders or find duplicates</source>
        <translation>Analisis storan, periksa arkib, bandingkan folder atau cari pendua</translation>
    </message>
    <message>
        <source>Git Tools — </source>
        <translation>Alat Git — </translation>
    </message>
    <message>
        <source>Git Tools — initialize or clone a repository</source>
        <translation>Alat Git — mulakan atau klon repositori</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Muat Naik</translation>
    </message>
    <message>
        <source>Upload files or folders to this SFTP folder</source>
        <translation>Muat naik fail atau folder ke folder SFTP ini</translation>
    </message>
    <message>
        <source>Terminal</source>
        <translation>Terminal</translation>
    </message>
    <message>
        <source>Open an SSH terminal in this SFTP folder</source>
        <translation>Buka terminal SSH dalam folder SFTP ini</translation>
    </message>
    <message>
        <source>SFTP</source>
        <translation>SFTP</translation>
    </message>
    <message>
        <source>Upload, sync, PHP tools and terminal for this SFTP folder</source>
        <translation>Muat naik, segerak, alat PHP dan terminal untuk folder SFTP ini</translation>
    </message>
</context>
<context>
    <name>PaneConfirmationDialogs</name>
    <message>
        <source>Error</source>
        <translation>Ralat</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Duplicates found — choose what to do</source>
        <translation>Pendua ditemui — pilih tindakan</translation>
    </message>
    <message>
        <source>Replace existing files</source>
        <translation>Gantikan fail sedia ada</translation>
    </message>
    <message>
        <source>Keep both (rename new copies)</source>
        <translation>Simpan kedua-duanya (namakan semula salinan baharu)</translation>
    </message>
    <message>
        <source>Skip duplicates</source>
        <translation>Langkau pendua</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
    <message>
        <source>Review before moving to Trash</source>
        <translation>Semak sebelum memindahkan ke Tong Sampah</translation>
    </message>
    <message>
        <source>Review large folder move</source>
        <translation>Semak pengalihan folder besar</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>Pindahkan ke Tong Sampah</translation>
    </message>
    <message>
        <source>Move items</source>
        <translation>Alihkan item</translation>
    </message>
    <message>
        <source>Secure Delete unavailable</source>
        <translation>Padam Selamat tidak tersedia</translation>
    </message>
    <message>
        <source>Secure Delete</source>
        <translation>Padam Selamat</translation>
    </message>
    <message>
        <source>This overwrites the selected data with random data and zeros, then removes it permanently. It bypasses Trash and cannot be undone.</source>
        <translation>Ini menulis ganti data yang dipilih dengan data rawak dan sifar, kemudian mengalih keluarnya secara kekal. Ia memintas Tong Sampah dan tidak boleh dibuat asal.</translation>
    </message>
    <message>
        <source>Open Anyway</source>
        <translation>Buka Juga</translation>
    </message>
    <message>
        <source>%1 changed on the server</source>
        <translation>%1 berubah di pelayan</translation>
    </message>
    <message>
        <source>%1 was changed on the server after you opened it. Your saved edit has not been uploaded.</source>
        <translation>%1 telah diubah di pelayan selepas anda membukanya. Suntingan anda yang disimpan belum dimuat naik.</translation>
    </message>
    <message>
        <source>Replace the Server&apos;s File</source>
        <translation>Gantikan Fail Pelayan</translation>
    </message>
    <message>
        <source>Upload as a Copy</source>
        <translation>Muat Naik sebagai Salinan</translation>
    </message>
    <message>
        <source>Keep Edit Here</source>
        <translation>Simpan Suntingan di Sini</translation>
    </message>
    <message>
        <source>Secure Vault can protect files you store in an encrypted vault going forward. It does not securely erase the existing original file.</source>
        <translation>Bilik Kebal Selamat boleh melindungi fail yang anda simpan dalam bilik kebal tersulit mulai sekarang. Ia tidak memadam fail asal yang sedia ada dengan selamat.</translation>
    </message>
    <message>
        <source>Use Secure Vault</source>
        <translation>Guna Bilik Kebal Selamat</translation>
    </message>
</context>
<context>
    <name>PaneMenus</name>
    <message>
        <source>Tag</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Remove Tag</source>
        <translation>Buang Tag</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Buka</translation>
    </message>
    <message>
        <source>Quick Look</source>
        <translation>Lihat Pantas</translation>
    </message>
    <message>
        <source>Open With</source>
        <translation>Buka Dengan</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Potong</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Salin</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Tampal</translation>
    </message>
    <message>
        <source>Move to…</source>
        <translation>Alih ke…</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Namakan Semula</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Padam</translation>
    </message>
    <message>
        <source>Secure Delete…</source>
        <translation>Padam Selamat…</translation>
    </message>
    <message>
        <source>Copy Path</source>
        <translation>Salin Laluan</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Muat Turun</translation>
    </message>
    <message>
        <source>Open SSH Terminal…</source>
        <translation>Buka Terminal SSH…</translation>
    </message>
    <message>
        <source>Remove from Favorites</source>
        <translation>Buang daripada Kegemaran</translation>
    </message>
    <message>
        <source>Add to Favorites</source>
        <translation>Tambah ke Kegemaran</translation>
    </message>
    <message>
        <source>Extract Archive on Server</source>
        <translation>Ekstrak Arkib pada Pelayan</translation>
    </message>
    <message>
        <source>New folder</source>
        <translation>Folder baharu</translation>
    </message>
    <message>
        <source>New file</source>
        <translation>Fail baharu</translation>
    </message>
    <message>
        <source>Move to the other pane</source>
        <translation>Alih ke panel yang satu lagi</translation>
    </message>
    <message>
        <source>Copy to the other pane</source>
        <translation>Salin ke panel yang satu lagi</translation>
    </message>
    <message>
        <source>Favorites</source>
        <translation>Kegemaran</translation>
    </message>
    <message>
        <source>Recent folders</source>
        <translation>Folder terkini</translation>
    </message>
    <message>
        <source>Choose Folder…</source>
        <translation>Pilih Folder…</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>Isih</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nama</translation>
    </message>
    <message>
        <source>Date modified</source>
        <translation>Tarikh diubah suai</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Jenis</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Saiz</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Paparan</translation>
    </message>
    <message>
        <source>List</source>
        <translation>Senarai</translation>
    </message>
    <message>
        <source>Hide hidden files</source>
        <translation>Sembunyikan fail tersembunyi</translation>
    </message>
    <message>
        <source>Show hidden files</source>
        <translation>Tunjukkan fail tersembunyi</translation>
    </message>
    <message>
        <source>SSH Terminal…</source>
        <translation>Terminal SSH…</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Tema</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fail</translation>
    </message>
    <message>
        <source>Tab</source>
        <translation>Tab</translation>
    </message>
    <message>
        <source>Upload Files or Folders…</source>
        <translation>Muat Naik Fail atau Folder…</translation>
    </message>
    <message>
        <source>Icons</source>
        <translation>Ikon</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>Lajur</translation>
    </message>
    <message>
        <source>Gallery</source>
        <translation>Galeri</translation>
    </message>
    <message>
        <source>Uninstall App…</source>
        <translation>Nyahpasang Aplikasi…</translation>
    </message>
    <message>
        <source>Inspect Archive Contents…</source>
        <translation>Periksa Kandungan Arkib…</translation>
    </message>
    <message>
        <source>Compare with Other Pane…</source>
        <translation>Bandingkan dengan Anak Tetingkap Lain…</translation>
    </message>
</context>
<context>
    <name>PaneNavigationRow</name>
    <message>
        <source>Back</source>
        <translation>Kembali</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Ke Hadapan</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Ke Atas</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Muat Semula</translation>
    </message>
    <message>
        <source>Disconnect and return to local files</source>
        <translation>Putuskan sambungan dan kembali ke fail tempatan</translation>
    </message>
    <message>
        <source>Disconnect from SFTP / SSH and return to local files</source>
        <translation>Putuskan sambungan SFTP / SSH dan kembali ke fail tempatan</translation>
    </message>
    <message>
        <source>Add this folder to Favorites</source>
        <translation>Tambah folder ini ke Kegemaran</translation>
    </message>
    <message>
        <source>Remove this folder from Favorites</source>
        <translation>Buang folder ini daripada Kegemaran</translation>
    </message>
</context>
<context>
    <name>PanePathBar</name>
    <message>
        <source>This PC</source>
        <translation>PC Ini</translation>
    </message>
    <message>
        <source>File System</source>
        <translation>Sistem Fail</translation>
    </message>
    <message>
        <source>SFTP Server</source>
        <translation>Pelayan SFTP</translation>
    </message>
</context>
<context>
    <name>PanePrompt</name>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
</context>
<context>
    <name>PaneSearchBar</name>
    <message>
        <source>Search scope</source>
        <translation>Skop carian</translation>
    </message>
    <message>
        <source>Current folder</source>
        <translation>Folder semasa</translation>
    </message>
    <message>
        <source>Include subfolders</source>
        <translation>Termasuk subfolder</translation>
    </message>
    <message>
        <source>Search filters and recent searches</source>
        <translation>Penapis carian dan carian terkini</translation>
    </message>
    <message>
        <source>Cancel search</source>
        <translation>Batalkan carian</translation>
    </message>
    <message>
        <source>Clear search</source>
        <translation>Kosongkan carian</translation>
    </message>
    <message>
        <source>Search this folder and subfolders</source>
        <translation>Cari dalam folder ini dan subfolder</translation>
    </message>
    <message>
        <source>Search current folder only</source>
        <translation>Cari dalam folder semasa sahaja</translation>
    </message>
    <message>
        <source>Regex in file contents</source>
        <translation>Regex dalam kandungan fail</translation>
    </message>
    <message>
        <source>Search this folder</source>
        <translation>Cari dalam folder ini</translation>
    </message>
    <message>
        <source>Search subfolders</source>
        <translation>Cari dalam subfolder</translation>
    </message>
</context>
<context>
    <name>PaneStatusBar</name>
    <message>
        <source>Transferring…</source>
        <translation>Memindahkan…</translation>
    </message>
    <message>
        <source>List view</source>
        <translation>Paparan senarai</translation>
    </message>
    <message>
        <source>|  %1 selected</source>
        <translation>|  %1 dipilih</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
    <message>
        <source>SFTP transfer in progress</source>
        <translation>Pemindahan SFTP sedang berjalan</translation>
    </message>
    <message>
        <source>Copied</source>
        <translation>Disalin</translation>
    </message>
    <message>
        <source>Path copied</source>
        <translation>Laluan disalin</translation>
    </message>
    <message>
        <source>Copy path</source>
        <translation>Salin laluan</translation>
    </message>
    <message>
        <source>Icon view</source>
        <translation>Paparan ikon</translation>
    </message>
    <message>
        <source>Gallery view</source>
        <translation>Paparan galeri</translation>
    </message>
    <message>
        <source>This PC</source>
        <translation>PC Ini</translation>
    </message>
    <message>
        <source>Including subfolders</source>
        <translation>Termasuk subfolder</translation>
    </message>
    <message>
        <source>This folder</source>
        <translation>Folder ini</translation>
    </message>
    <message numerus="yes">
        <source>%n result(s)</source>
        <translation>
            <numerusform>%n hasil</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Loading… %n item(s) so far</source>
        <translation>
            <numerusform>Memuatkan… %n item setakat ini</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n item(s)</source>
        <translation>
            <numerusform>%n item</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PaneViewModel</name>
    <message>
        <source>The symbolic link target is missing or unavailable.</source>
        <translation>Sasaran pautan simbolik hilang atau tidak tersedia.</translation>
    </message>
    <message>
        <source>Wait for the current file operation to finish.</source>
        <translation>Tunggu sehingga operasi fail semasa selesai.</translation>
    </message>
    <message>
        <source>Choose a folder outside the selected folder.</source>
        <translation>Pilih folder di luar folder yang dipilih.</translation>
    </message>
    <message>
        <source>Choose a folder outside the selected folder and different from the current location.</source>
        <translation>Pilih folder di luar folder yang dipilih dan berbeza daripada lokasi semasa.</translation>
    </message>
    <message numerus="yes">
        <source>%1 %n item(s)</source>
        <translation>
            <numerusform>%1 %n item</numerusform>
        </translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Alih</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Salin</translation>
    </message>
    <message>
        <source>The clipboard has nothing Corvalent can paste here.</source>
        <translation>Papan keratan tidak mengandungi apa-apa yang boleh ditampal oleh Corvalent di sini.</translation>
    </message>
    <message>
        <source>Cannot paste the image: </source>
        <translation>Tidak dapat menampal imej: </translation>
    </message>
    <message>
        <source>Paste Image</source>
        <translation>Tampal Imej</translation>
    </message>
    <message>
        <source>Downloading from %1…</source>
        <translation>Memuat turun dari %1…</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>Muat turun gagal</translation>
    </message>
    <message>
        <source>Downloaded %1</source>
        <translation>%1 dimuat turun</translation>
    </message>
    <message>
        <source>ZIP contents can only be changed by editing an existing file with Open or Open With.</source>
        <translation>Kandungan ZIP hanya boleh diubah dengan menyunting fail sedia ada melalui Buka atau Buka Dengan.</translation>
    </message>
    <message>
        <source>The folder name is not valid.</source>
        <translation>Nama folder tidak sah.</translation>
    </message>
    <message>
        <source>Cannot create folder: </source>
        <translation>Tidak dapat mencipta folder: </translation>
    </message>
    <message>
        <source>New Folder</source>
        <translation>Folder Baharu</translation>
    </message>
    <message>
        <source>The file name is not valid.</source>
        <translation>Nama fail tidak sah.</translation>
    </message>
    <message>
        <source>Cannot create file: </source>
        <translation>Tidak dapat mencipta fail: </translation>
    </message>
    <message>
        <source>New File</source>
        <translation>Fail Baharu</translation>
    </message>
    <message>
        <source>Redo could not create the item again:
</source>
        <translation>Buat semula tidak dapat mencipta item itu sekali lagi:
</translation>
    </message>
    <message>
        <source>&quot;%1&quot; already exists.</source>
        <translation>&quot;%1&quot; sudah wujud.</translation>
    </message>
    <message>
        <source>Cannot rename: </source>
        <translation>Tidak dapat menamakan semula: </translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Namakan Semula</translation>
    </message>
    <message>
        <source>Batch Rename</source>
        <translation>Namakan Semula Berkelompok</translation>
    </message>
    <message>
        <source>: it is no longer an application file.</source>
        <translation>: ia bukan lagi fail aplikasi.</translation>
    </message>
    <message>
        <source>Choose a different remote destination.</source>
        <translation>Pilih destinasi jauh yang lain.</translation>
    </message>
    <message numerus="yes">
        <source>Moving %n item(s) to Corvalent Quarantine…</source>
        <translation>
            <numerusform>Memindahkan %n item ke Kuarantin Corvalent…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Moved %n item(s) to Corvalent Quarantine</source>
        <translation>
            <numerusform>%n item dipindahkan ke Kuarantin Corvalent</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Securely deleting %n item(s)…</source>
        <translation>
            <numerusform>Memadam %n item secara selamat…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Securely deleted %n item(s)</source>
        <translation>
            <numerusform>%n item dipadam secara selamat</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Skipped %n existing item(s).</source>
        <translation>
            <numerusform>%n item sedia ada dilangkau.</numerusform>
        </translation>
    </message>
    <message>
        <source>This SFTP location is missing the user name or server.</source>
        <translation>Lokasi SFTP ini tiada nama pengguna atau pelayan.</translation>
    </message>
    <message>
        <source>Cannot open Terminal: %1</source>
        <translation>Tidak dapat membuka Terminal: %1</translation>
    </message>
    <message>
        <source>SFTP locations are available inside Corvalent, not in other file managers.</source>
        <translation>Lokasi SFTP tersedia di dalam Corvalent, bukan dalam pengurus fail lain.</translation>
    </message>
    <message>
        <source>Quick Look is disabled for %1 because it is a potentially risky file. Use the file details to review the warning before opening it.</source>
        <translation>Lihat Pantas dinyahdayakan untuk %1 kerana ia fail yang berpotensi berisiko. Gunakan butiran fail untuk menyemak amaran sebelum membukanya.</translation>
    </message>
    <message>
        <source>Preparing remote preview…</source>
        <translation>Menyediakan pratonton jauh…</translation>
    </message>
    <message>
        <source>Remote preview ready</source>
        <translation>Pratonton jauh sedia</translation>
    </message>
    <message>
        <source>Saving %1 to the server…</source>
        <translation>Menyimpan %1 ke pelayan…</translation>
    </message>
    <message>
        <source>Downloading %1…</source>
        <translation>Memuat turun %1…</translation>
    </message>
    <message>
        <source>Could not open %1 in its default application.</source>
        <translation>Tidak dapat membuka %1 dalam aplikasi lalainya.</translation>
    </message>
    <message>
        <source>Could not open %1 with %2: %3</source>
        <translation>Tidak dapat membuka %1 dengan %2: %3</translation>
    </message>
    <message>
        <source>The downloaded file could not be monitored for remote editing.</source>
        <translation>Fail yang dimuat turun tidak dapat dipantau untuk penyuntingan jauh.</translation>
    </message>
    <message>
        <source>%1 changed on the server; the edited copy was not uploaded.</source>
        <translation>%1 berubah di pelayan; salinan yang disunting tidak dimuat naik.</translation>
    </message>
    <message>
        <source>Remote save failed for %1: %2</source>
        <translation>Simpanan jauh gagal untuk %1: %2</translation>
    </message>
    <message>
        <source>These edited files were not saved to the server: %1</source>
        <translation>Fail yang disunting ini tidak disimpan ke pelayan: %1</translation>
    </message>
    <message>
        <source>Invalid content Regex: </source>
        <translation>Regex kandungan tidak sah: </translation>
    </message>
    <message>
        <source>The archive file could not be monitored for editing.</source>
        <translation>Fail arkib tidak dapat dipantau untuk penyuntingan.</translation>
    </message>
    <message>
        <source>Could not save changes back to %1: %2</source>
        <translation>Tidak dapat menyimpan perubahan kembali ke %1: %2</translation>
    </message>
    <message>
        <source>Opening %1…</source>
        <translation>Membuka %1…</translation>
    </message>
    <message>
        <source>Archive could not be opened safely</source>
        <translation>Arkib tidak dapat dibuka dengan selamat</translation>
    </message>
    <message>
        <source>Archive browsing was blocked because it contains unsafe paths: </source>
        <translation>Pelayaran arkib disekat kerana ia mengandungi laluan yang tidak selamat: </translation>
    </message>
    <message>
        <source>Preparing archive contents…</source>
        <translation>Menyediakan kandungan arkib…</translation>
    </message>
    <message>
        <source>Archive could not be opened</source>
        <translation>Arkib tidak dapat dibuka</translation>
    </message>
    <message>
        <source>Could not open %1: %2</source>
        <translation>Tidak dapat membuka %1: %2</translation>
    </message>
    <message>
        <source>Opened %1</source>
        <translation>%1 dibuka</translation>
    </message>
    <message>
        <source>Operation failed</source>
        <translation>Operasi gagal</translation>
    </message>
    <message>
        <source>Operation cancelled</source>
        <translation>Operasi dibatalkan</translation>
    </message>
    <message>
        <source>%1 failed (exit code %2)</source>
        <translation>%1 gagal (kod keluar %2)</translation>
    </message>
    <message>
        <source>%1 completed</source>
        <translation>%1 selesai</translation>
    </message>
    <message>
        <source>Operation completed</source>
        <translation>Operasi selesai</translation>
    </message>
    <message>
        <source>Download remote items before compressing them.</source>
        <translation>Muat turun item jauh sebelum memampatkannya.</translation>
    </message>
    <message>
        <source>Compressing to %1…</source>
        <translation>Memampatkan ke %1…</translation>
    </message>
    <message>
        <source>Compress</source>
        <translation>Mampatkan</translation>
    </message>
    <message>
        <source>%1: not extracted — entries would be written outside the destination folder: %2</source>
        <translation>%1: tidak diekstrak — entri akan ditulis di luar folder destinasi: %2</translation>
    </message>
    <message>
        <source> and %1 more</source>
        <translation> dan %1 lagi</translation>
    </message>
    <message>
        <source>%1: not extracted — %2.</source>
        <translation>%1: tidak diekstrak — %2.</translation>
    </message>
    <message>
        <source>Extract</source>
        <translation>Ekstrak</translation>
    </message>
    <message numerus="yes">
        <source>Extracting %n archive(s)…</source>
        <translation>
            <numerusform>Mengekstrak %n arkib…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Extracted %n archive(s)</source>
        <translation>
            <numerusform>%n arkib diekstrak</numerusform>
        </translation>
    </message>
    <message>
        <source>Download the archive before extracting it.</source>
        <translation>Muat turun arkib sebelum mengekstraknya.</translation>
    </message>
    <message>
        <source>Changes to %1 are saved in its local copy only; the file on the server is unchanged.</source>
        <translation>Perubahan pada %1 disimpan dalam salinan tempatannya sahaja; fail di pelayan tidak berubah.</translation>
    </message>
</context>
<context>
    <name>PreviewContent</name>
    <message>
        <source>The picture could not be shown: %1</source>
        <translation>Gambar tidak dapat ditunjukkan: %1</translation>
    </message>
    <message>
        <source>The PDF document could not be opened.</source>
        <translation>Dokumen PDF tidak dapat dibuka.</translation>
    </message>
    <message>
        <source>This file cannot be played: %1</source>
        <translation>Fail ini tidak dapat dimainkan: %1</translation>
    </message>
    <message>
        <source>its contents are not a known audio or video format</source>
        <translation>kandungannya bukan format audio atau video yang dikenali</translation>
    </message>
    <message>
        <source>the picture is too large</source>
        <translation>gambar itu terlalu besar</translation>
    </message>
    <message>
        <source>decoding it took too long</source>
        <translation>penyahkodannya mengambil masa terlalu lama</translation>
    </message>
    <message>
        <source>the HEIF decoder could not be started</source>
        <translation>penyahkod HEIF tidak dapat dimulakan</translation>
    </message>
    <message>
        <source>the file is damaged or not a picture</source>
        <translation>fail itu rosak atau bukan gambar</translation>
    </message>
    <message>
        <source>it takes too long to draw</source>
        <translation>ia mengambil masa terlalu lama untuk dilukis</translation>
    </message>
    <message>
        <source>it is not a readable SVG drawing</source>
        <translation>ia bukan lukisan SVG yang boleh dibaca</translation>
    </message>
</context>
<context>
    <name>PrivacyPage</name>
    <message>
        <source>File access</source>
        <translation>Akses fail</translation>
    </message>
    <message>
        <source>Background images stay on this computer. Corvalent stores only the path of the selected file or folder so it can restore your choice.</source>
        <translation>Imej latar belakang kekal pada komputer ini. Corvalent hanya menyimpan laluan fail atau folder yang dipilih supaya ia dapat memulihkan pilihan anda.</translation>
    </message>
</context>
<context>
    <name>ProcessReader</name>
    <message>
        <source>Corvalent could not read the running processes.</source>
        <translation>Corvalent tidak dapat membaca proses yang sedang berjalan.</translation>
    </message>
</context>
<context>
    <name>ProcessTableModel</name>
    <message>
        <source>Process</source>
        <translation>Proses</translation>
    </message>
    <message>
        <source>PID</source>
        <translation>PID</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Pengguna</translation>
    </message>
    <message>
        <source>CPU</source>
        <translation>CPU</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>Memori</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Keadaan</translation>
    </message>
    <message>
        <source>Uptime</source>
        <translation>Masa Hidup</translation>
    </message>
</context>
<context>
    <name>ProcessViewerView</name>
    <message>
        <source>Reading running processes…</source>
        <translation>Membaca proses yang sedang berjalan…</translation>
    </message>
    <message>
        <source>Process Viewer</source>
        <translation>Pemapar Proses</translation>
    </message>
    <message>
        <source>Process Viewer unavailable</source>
        <translation>Pemapar Proses tidak tersedia</translation>
    </message>
    <message>
        <source>Search process, PID or user</source>
        <translation>Cari proses, PID atau pengguna</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>Isih</translation>
    </message>
    <message>
        <source>Auto refresh</source>
        <translation>Muat semula automatik</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Muat Semula</translation>
    </message>
    <message>
        <source>Read-only: Corvalent does not stop or alter processes here.</source>
        <translation>Baca sahaja: Corvalent tidak menghentikan atau mengubah proses di sini.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Selesai</translation>
    </message>
    <message>
        <source>Updated %1</source>
        <translation>Dikemas kini %1</translation>
    </message>
    <message>
        <source>View CPU and memory use for running processes on this computer</source>
        <translation>Lihat penggunaan CPU dan memori bagi proses yang sedang berjalan pada komputer ini</translation>
    </message>
    <message>
        <source>View running processes and their CPU and memory use</source>
        <translation>Lihat proses yang sedang berjalan serta penggunaan CPU dan memorinya</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n process(es)</source>
        <translation>
            <numerusform>%1 daripada %n proses</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ProductivityToolsWindow</name>
    <message>
        <source>Productivity Tools</source>
        <translation>Alat Produktiviti</translation>
    </message>
    <message>
        <source>Compare &amp; Sync</source>
        <translation>Banding &amp; Segerak</translation>
    </message>
    <message>
        <source>Duplicates</source>
        <translation>Pendua</translation>
    </message>
    <message>
        <source>Workspaces</source>
        <translation>Ruang Kerja</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>ProfessionalSettingsView</name>
    <message>
        <source>Settings</source>
        <translation>Tetapan</translation>
    </message>
    <message>
        <source>Corvalent</source>
        <translation>Corvalent</translation>
    </message>
    <message>
        <source>Corvalent %1</source>
        <translation>Corvalent %1</translation>
    </message>
    <message>
        <source>© %1 %2. All rights reserved.</source>
        <translation>© %1 %2. Hak cipta terpelihara.</translation>
    </message>
    <message>
        <source>Close Settings</source>
        <translation>Tutup Tetapan</translation>
    </message>
    <message>
        <source>Reset to Vivazo</source>
        <translation>Set Semula ke Vivazo</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Selesai</translation>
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
    <name>PromptTexts</name>
    <message numerus="yes">
        <source>%n more item(s)</source>
        <translation>
            <numerusform>%n item lagi</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n more app(s)</source>
        <translation>
            <numerusform>%n aplikasi lagi</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Moving %n item(s) to Trash…</source>
        <translation>
            <numerusform>Memindahkan %n item ke Tong Sampah…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Uninstalling %n apps…</source>
        <translation>
            <numerusform>Menyahpasang %n aplikasi…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Uninstalled %n apps (moved to Trash)</source>
        <translation>
            <numerusform>%n aplikasi dinyahpasang (dipindahkan ke Tong Sampah)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Moved %n items to Trash</source>
        <translation>
            <numerusform>%n item dipindahkan ke Tong Sampah</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: the copy at %2 is complete, but the source could not be removed: %3</source>
        <translation>%1: salinan di %2 lengkap, tetapi sumber tidak dapat dibuang: %3</translation>
    </message>
    <message>
        <source>%1: the copy in the Trash is complete, but the source could not be removed: %2</source>
        <translation>%1: salinan dalam Tong Sampah lengkap, tetapi sumber tidak dapat dibuang: %2</translation>
    </message>
    <message>
        <source>%1: the copy at %2 is complete, but the source was only partly removed; the rest of it stays at %3: %4</source>
        <translation>%1: salinan di %2 lengkap, tetapi sumber hanya dibuang sebahagiannya; bakinya kekal di %3: %4</translation>
    </message>
    <message>
        <source>%1: the copy in the Trash at %2 is complete, but the source was only partly removed; the rest of it stays at %3: %4</source>
        <translation>%1: salinan dalam Tong Sampah di %2 lengkap, tetapi sumber hanya dibuang sebahagiannya; bakinya kekal di %3: %4</translation>
    </message>
</context>
<context>
    <name>Quarantine</name>
    <message>
        <source>Could not create Corvalent Quarantine: %1</source>
        <translation>Tidak dapat mencipta Kuarantin Corvalent: %1</translation>
    </message>
</context>
<context>
    <name>QuickLookWindow</name>
    <message>
        <source>Quick Look</source>
        <translation>Lihat Pantas</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Main</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 daripada %2</translation>
    </message>
    <message>
        <source>Only the first %1 are shown.</source>
        <translation>Hanya %1 yang pertama ditunjukkan.</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Jeda</translation>
    </message>
    <message>
        <source>This file cannot be played: %1</source>
        <translation>Fail ini tidak dapat dimainkan: %1</translation>
    </message>
</context>
<context>
    <name>RemoteDeleteJob</name>
    <message numerus="yes">
        <source>Deleting %n remote item(s)…</source>
        <translation>
            <numerusform>Memadam %n item jauh…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Deleted %n remote item(s)</source>
        <translation>
            <numerusform>%n item jauh dipadam</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RemoteExtractionJob</name>
    <message numerus="yes">
        <source>Extracted %n archive(s)</source>
        <translation>
            <numerusform>%n arkib diekstrak</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Extract %n SFTP archive(s)</source>
        <translation>
            <numerusform>Ekstrak %n arkib SFTP</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Extracting %n archive(s) on SFTP server…</source>
        <translation>
            <numerusform>Mengekstrak %n arkib pada pelayan SFTP…</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RestoreNotice</name>
    <message>
        <source>An interrupted file operation needs attention</source>
        <translation>Operasi fail yang terganggu memerlukan perhatian</translation>
    </message>
    <message>
        <source>Review</source>
        <translation>Semak</translation>
    </message>
    <message>
        <source>Previous Corvalent session restored</source>
        <translation>Sesi Corvalent sebelumnya dipulihkan</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Tutup</translation>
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
    <name>SFTPConnectionManager</name>
    <message>
        <source>Connection was cancelled.</source>
        <translation>Sambungan telah dibatalkan.</translation>
    </message>
    <message>
        <source>Couldn’t connect to the SSH server. Check the server address, port, firewall, and network connection, then try again.</source>
        <translation>Tidak dapat menyambung ke pelayan SSH. Semak alamat pelayan, port, tembok api dan sambungan rangkaian, kemudian cuba lagi.</translation>
    </message>
    <message>
        <source>Couldn’t sign in to the SSH server. Check the username, password, or SSH key and try again.</source>
        <translation>Tidak dapat log masuk ke pelayan SSH. Semak nama pengguna, kata laluan atau kunci SSH dan cuba lagi.</translation>
    </message>
    <message>
        <source>The SSH server took too long to respond. Check the server address, port, and network connection, then try again.</source>
        <translation>Pelayan SSH mengambil masa terlalu lama untuk membalas. Semak alamat pelayan, port dan sambungan rangkaian, kemudian cuba lagi.</translation>
    </message>
    <message>
        <source>Couldn’t connect to the SSH server. Check the server details and try again.</source>
        <translation>Tidak dapat menyambung ke pelayan SSH. Semak butiran pelayan dan cuba lagi.</translation>
    </message>
    <message>
        <source>: symbolic links are skipped</source>
        <translation>: pautan simbolik dilangkau</translation>
    </message>
    <message>
        <source>Signed in, but the start folder could not be opened: %1: %2</source>
        <translation>Berjaya log masuk, tetapi folder permulaan tidak dapat dibuka: %1: %2</translation>
    </message>
    <message>
        <source>%1 could not be replaced: %2</source>
        <translation>%1 tidak dapat diganti: %2</translation>
    </message>
    <message>
        <source>%1 will be put back in place the next time this server is connected.</source>
        <translation>%1 akan dikembalikan ke tempatnya apabila pelayan ini disambungkan lagi.</translation>
    </message>
</context>
<context>
    <name>SFTPDownloadJob</name>
    <message>
        <source>Download</source>
        <translation>Muat Turun</translation>
    </message>
    <message numerus="yes">
        <source>Downloaded %n item(s)</source>
        <translation>
            <numerusform>%n item dimuat turun</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Download %n item(s) as ZIP</source>
        <translation>
            <numerusform>Muat turun %n item sebagai ZIP</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Download %n item(s)</source>
        <translation>
            <numerusform>Muat turun %n item</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Downloading %n item(s)…</source>
        <translation>
            <numerusform>Memuat turun %n item…</numerusform>
        </translation>
    </message>
    <message>
        <source>Creating ZIP on SFTP server…</source>
        <translation>Mencipta ZIP pada pelayan SFTP…</translation>
    </message>
    <message>
        <source>Downloading ZIP…</source>
        <translation>Memuat turun ZIP…</translation>
    </message>
    <message>
        <source>ZIP download failed</source>
        <translation>Muat turun ZIP gagal</translation>
    </message>
    <message>
        <source>Download ZIP</source>
        <translation>Muat Turun ZIP</translation>
    </message>
    <message>
        <source>Downloaded ZIP %1</source>
        <translation>ZIP %1 dimuat turun</translation>
    </message>
</context>
<context>
    <name>SFTPFolderSyncModel</name>
    <message numerus="yes">
        <source>Sync %n file(s) to this computer</source>
        <translation>
            <numerusform>Segerakkan %n fail ke komputer ini</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Sync %n file(s) to SFTP</source>
        <translation>
            <numerusform>Segerakkan %n fail ke SFTP</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SFTPFolderSyncRun</name>
    <message numerus="yes">
        <source>Synced %n file(s)</source>
        <translation>
            <numerusform>%n fail disegerakkan</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Synced %n file(s), skipped %1</source>
        <translation>
            <numerusform>%n fail disegerakkan, %1 dilangkau</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Syncing %n file(s)…</source>
        <translation>
            <numerusform>Menyegerakkan %n fail…</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SFTPFolderSyncSheet</name>
    <message>
        <source>Choose Local Folder to Compare</source>
        <translation>Pilih Folder Tempatan untuk Dibandingkan</translation>
    </message>
    <message>
        <source>Compare &amp; Sync Folder</source>
        <translation>Banding &amp; Segerak Folder</translation>
    </message>
    <message>
        <source>Compare this SFTP folder and every subfolder with a local folder. No item is deleted automatically; a file-versus-folder conflict is left for manual review.</source>
        <translation>Bandingkan folder SFTP ini dan setiap subfoldernya dengan folder tempatan. Tiada item dipadam secara automatik; konflik fail lawan folder dibiarkan untuk semakan manual.</translation>
    </message>
    <message>
        <source>Choose Folder…</source>
        <translation>Pilih Folder…</translation>
    </message>
    <message>
        <source>Verify equal-size files using SHA-256</source>
        <translation>Sahkan fail yang sama saiz menggunakan SHA-256</translation>
    </message>
    <message>
        <source>Choose a local folder</source>
        <translation>Pilih folder tempatan</translation>
    </message>
    <message>
        <source>Corvalent will compare every subfolder before any sync.</source>
        <translation>Corvalent akan membandingkan setiap subfolder sebelum sebarang penyegerakan.</translation>
    </message>
    <message>
        <source>This rule applies to every selected changed file.</source>
        <translation>Peraturan ini digunakan pada setiap fail berubah yang dipilih.</translation>
    </message>
    <message>
        <source>Existing changed files</source>
        <translation>Fail berubah sedia ada</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ganti</translation>
    </message>
    <message>
        <source>Keep both</source>
        <translation>Simpan kedua-duanya</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Langkau</translation>
    </message>
    <message>
        <source>Download to This Computer</source>
        <translation>Muat Turun ke Komputer Ini</translation>
    </message>
    <message>
        <source>Upload to SFTP</source>
        <translation>Muat Naik ke SFTP</translation>
    </message>
    <message>
        <source>Corvalent temporarily downloads each equal-size remote file to verify its content before marking it as the same.</source>
        <translation>Corvalent memuat turun buat sementara setiap fail jauh yang sama saiz untuk mengesahkan kandungannya sebelum menandakannya sebagai sama.</translation>
    </message>
    <message>
        <source>Without SHA-256 verification, equal-size files are compared using their modification dates.</source>
        <translation>Tanpa pengesahan SHA-256, fail yang sama saiz dibandingkan menggunakan tarikh pengubahsuaiannya.</translation>
    </message>
</context>
<context>
    <name>SFTPLocationBackend</name>
    <message>
        <source>Servers have no Trash: &quot;%1&quot; stays where it is.</source>
        <translation>Pelayan tidak mempunyai Tong Sampah: &quot;%1&quot; kekal di tempatnya.</translation>
    </message>
</context>
<context>
    <name>SFTPPermissionsModel</name>
    <message>
        <source>Wait for the current file operation to finish.</source>
        <translation>Tunggu operasi fail semasa selesai.</translation>
    </message>
    <message>
        <source>Applying remote permissions recursively…</source>
        <translation>Menggunakan kebenaran jauh secara rekursif…</translation>
    </message>
    <message>
        <source>Applying remote permissions…</source>
        <translation>Menggunakan kebenaran jauh…</translation>
    </message>
    <message numerus="yes">
        <source>Updated permissions on %n item(s)</source>
        <translation>
            <numerusform>Kebenaran dikemas kini pada %n item</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SFTPPermissionsSheet</name>
    <message>
        <source>Remote Permissions</source>
        <translation>Kebenaran Jauh</translation>
    </message>
    <message>
        <source>%1 selected</source>
        <translation>%1 dipilih</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>Baca</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>Tulis</translation>
    </message>
    <message>
        <source>Execute</source>
        <translation>Laksana</translation>
    </message>
    <message>
        <source>Special</source>
        <translation>Khas</translation>
    </message>
    <message>
        <source>Octal mode</source>
        <translation>Mod oktal</translation>
    </message>
    <message>
        <source>Mixed</source>
        <translation>Bercampur</translation>
    </message>
    <message>
        <source>Common presets</source>
        <translation>Praset biasa</translation>
    </message>
    <message>
        <source>Apply recursively to folder contents</source>
        <translation>Guna secara rekursif pada kandungan folder</translation>
    </message>
    <message>
        <source>Recursive mode changes every descendant. Symbolic links and server ACL rules may be handled differently by the remote server.</source>
        <translation>Mod rekursif mengubah setiap keturunan. Pautan simbolik dan peraturan ACL pelayan mungkin dikendalikan secara berbeza oleh pelayan jauh.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
    <message>
        <source>Applying…</source>
        <translation>Sedang digunakan…</translation>
    </message>
    <message>
        <source>Apply Permissions</source>
        <translation>Guna Kebenaran</translation>
    </message>
    <message>
        <source>Owner</source>
        <translation>Pemilik</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Kumpulan</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>Lain-lain</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fail</translation>
    </message>
    <message>
        <source>Folder/Script</source>
        <translation>Folder/Skrip</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Peribadi</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Tidak tersedia</translation>
    </message>
    <message>
        <source>Setuid</source>
        <translation>Setuid</translation>
    </message>
    <message>
        <source>Setgid</source>
        <translation>Setgid</translation>
    </message>
    <message>
        <source>Sticky</source>
        <translation>Sticky</translation>
    </message>
    <message>
        <source>Enter 3–4 octal digits</source>
        <translation>Masukkan 3–4 digit oktal</translation>
    </message>
</context>
<context>
    <name>SFTPRemoteTerminalSheet</name>
    <message>
        <source>SSH Terminal</source>
        <translation>Terminal SSH</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Tutup</translation>
    </message>
    <message>
        <source>Enter SSH command</source>
        <translation>Masukkan arahan SSH</translation>
    </message>
    <message>
        <source>Do not save this command in history. The remote shell may still echo it in the transcript.</source>
        <translation>Jangan simpan arahan ini dalam sejarah. Shell jauh mungkin masih memaparkannya dalam transkrip.</translation>
    </message>
    <message>
        <source>Command history</source>
        <translation>Sejarah arahan</translation>
    </message>
    <message>
        <source>Ctrl-C</source>
        <translation>Ctrl-C</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Kosongkan</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Jalankan</translation>
    </message>
    <message>
        <source>Starting shell…</source>
        <translation>Memulakan shell…</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Bersambung</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Terputus</translation>
    </message>
    <message>
        <source>No command history</source>
        <translation>Tiada sejarah arahan</translation>
    </message>
</context>
<context>
    <name>SFTPTerminalViewModel</name>
    <message>
        <source>[SSH session ended]</source>
        <translation>[Sesi SSH tamat]</translation>
    </message>
    <message>
        <source>[SSH error: %1]</source>
        <translation>[Ralat SSH: %1]</translation>
    </message>
    <message>
        <source>Connecting to %1@%2…</source>
        <translation>Menyambung ke %1@%2…</translation>
    </message>
</context>
<context>
    <name>SFTPTransferJob</name>
    <message numerus="yes">
        <source>%1 %n item(s) over SFTP</source>
        <translation>
            <numerusform>%1 %n item melalui SFTP</numerusform>
        </translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Alih</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Salin</translation>
    </message>
    <message numerus="yes">
        <source>%1 %n item(s) over SFTP…</source>
        <translation>
            <numerusform>%1 %n item melalui SFTP…</numerusform>
        </translation>
    </message>
    <message>
        <source>Moving</source>
        <translation>Mengalihkan</translation>
    </message>
    <message>
        <source>Copying</source>
        <translation>Menyalin</translation>
    </message>
    <message numerus="yes">
        <source>Moved %n item(s)</source>
        <translation>
            <numerusform>%n item dialihkan</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Copied %n item(s)</source>
        <translation>
            <numerusform>%n item disalin</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SFTPTransfers</name>
    <message>
        <source>The file %1 could not be opened:</source>
        <translation>Fail %1 tidak dapat dibuka:</translation>
    </message>
    <message>
        <source>The file %1 could not be read:</source>
        <translation>Fail %1 tidak dapat dibaca:</translation>
    </message>
    <message>
        <source>The file %1 could not be created:</source>
        <translation>Fail %1 tidak dapat dicipta:</translation>
    </message>
    <message>
        <source>The file %1 could not be written:</source>
        <translation>Fail %1 tidak dapat ditulis:</translation>
    </message>
    <message>
        <source>%1 changed while it was being uploaded.</source>
        <translation>%1 berubah semasa sedang dimuat naik.</translation>
    </message>
</context>
<context>
    <name>SFTPUploadJob</name>
    <message numerus="yes">
        <source>Upload %n item(s) over SFTP</source>
        <translation>
            <numerusform>Muat naik %n item melalui SFTP</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Uploading %n item(s) over SFTP…</source>
        <translation>
            <numerusform>Memuat naik %n item melalui SFTP…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Uploaded and extracted %n item(s)</source>
        <translation>
            <numerusform>%n item dimuat naik dan diekstrak</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Uploaded %n item(s)</source>
        <translation>
            <numerusform>%n item dimuat naik</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SFTPUploadSheet</name>
    <message>
        <source>Choose Files or Folders to Upload</source>
        <translation>Pilih Fail atau Folder untuk Dimuat Naik</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Pilih</translation>
    </message>
    <message>
        <source>Upload to SFTP</source>
        <translation>Muat Naik ke SFTP</translation>
    </message>
    <message>
        <source>If a remote item already exists</source>
        <translation>Jika item jauh sudah wujud</translation>
    </message>
    <message>
        <source>Keep both — rename new upload</source>
        <translation>Simpan kedua-duanya — namakan semula muat naik baharu</translation>
    </message>
    <message>
        <source>Replace existing</source>
        <translation>Ganti yang sedia ada</translation>
    </message>
    <message>
        <source>Skip existing</source>
        <translation>Langkau yang sedia ada</translation>
    </message>
    <message>
        <source>This rule applies to every selected item in this upload.</source>
        <translation>Peraturan ini terpakai kepada setiap item yang dipilih dalam muat naik ini.</translation>
    </message>
    <message>
        <source>Extract uploaded ZIP/TAR archives on the server</source>
        <translation>Ekstrak arkib ZIP/TAR yang dimuat naik pada pelayan</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
    <message>
        <source>No files or folders selected</source>
        <translation>Tiada fail atau folder dipilih</translation>
    </message>
    <message>
        <source>Choose local files or folders to upload.</source>
        <translation>Pilih fail atau folder tempatan untuk dimuat naik.</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Pilih…</translation>
    </message>
    <message numerus="yes">
        <source>%n item(s) selected</source>
        <translation>
            <numerusform>%n item dipilih</numerusform>
        </translation>
    </message>
    <message>
        <source>Change…</source>
        <translation>Tukar…</translation>
    </message>
    <message numerus="yes">
        <source>Upload %n Item(s)</source>
        <translation>
            <numerusform>Muat Naik %n Item</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SSHConnection</name>
    <message>
        <source>The server reported the end of the file.</source>
        <translation>Pelayan melaporkan penghujung fail.</translation>
    </message>
    <message>
        <source>No such file or folder.</source>
        <translation>Tiada fail atau folder sedemikian.</translation>
    </message>
    <message>
        <source>Permission denied.</source>
        <translation>Kebenaran ditolak.</translation>
    </message>
    <message>
        <source>The server did not understand the request.</source>
        <translation>Pelayan tidak memahami permintaan itu.</translation>
    </message>
    <message>
        <source>The connection to the server was lost.</source>
        <translation>Sambungan ke pelayan terputus.</translation>
    </message>
    <message>
        <source>The server does not support this operation.</source>
        <translation>Pelayan tidak menyokong operasi ini.</translation>
    </message>
    <message>
        <source>The item already exists.</source>
        <translation>Item itu sudah wujud.</translation>
    </message>
    <message>
        <source>The server reported a failure.</source>
        <translation>Pelayan melaporkan kegagalan.</translation>
    </message>
    <message>
        <source>The connection was closed.</source>
        <translation>Sambungan telah ditutup.</translation>
    </message>
    <message>
        <source>The SFTP channel is not open.</source>
        <translation>Saluran SFTP tidak dibuka.</translation>
    </message>
    <message>
        <source>The server %1 could not be found: %2</source>
        <translation>Pelayan %1 tidak dapat ditemui: %2</translation>
    </message>
    <message>
        <source>Could not connect to %1 port %2: %3</source>
        <translation>Tidak dapat menyambung ke %1 port %2: %3</translation>
    </message>
    <message>
        <source>The SSH client could not be started.</source>
        <translation>Klien SSH tidak dapat dimulakan.</translation>
    </message>
    <message>
        <source>The SSH connection could not be established.</source>
        <translation>Sambungan SSH tidak dapat diwujudkan.</translation>
    </message>
    <message>
        <source>The server sent no host key.</source>
        <translation>Pelayan tidak menghantar kunci hos.</translation>
    </message>
    <message>
        <source>The server&apos;s host key could not be read.</source>
        <translation>Kunci hos pelayan tidak dapat dibaca.</translation>
    </message>
    <message>
        <source>Authentication failed:</source>
        <translation>Pengesahan gagal:</translation>
    </message>
    <message>
        <source>Authentication failed: the server did not accept the sign-in.</source>
        <translation>Pengesahan gagal: pelayan tidak menerima log masuk.</translation>
    </message>
    <message>
        <source>The SFTP channel could not be opened.</source>
        <translation>Saluran SFTP tidak dapat dibuka.</translation>
    </message>
    <message>
        <source>The server sent an answer that could not be read.</source>
        <translation>Pelayan menghantar jawapan yang tidak dapat dibaca.</translation>
    </message>
    <message>
        <source>The path %1 could not be resolved:</source>
        <translation>Laluan %1 tidak dapat ditentukan:</translation>
    </message>
    <message>
        <source>The folder %1 could not be read:</source>
        <translation>Folder %1 tidak dapat dibaca:</translation>
    </message>
    <message>
        <source>The operation was cancelled.</source>
        <translation>Operasi telah dibatalkan.</translation>
    </message>
    <message>
        <source>The item %1 could not be read:</source>
        <translation>Item %1 tidak dapat dibaca:</translation>
    </message>
    <message>
        <source>The file %1 could not be created:</source>
        <translation>Fail %1 tidak dapat dicipta:</translation>
    </message>
    <message>
        <source>The file %1 could not be written:</source>
        <translation>Fail %1 tidak dapat ditulis:</translation>
    </message>
    <message>
        <source>The folder %1 could not be created:</source>
        <translation>Folder %1 tidak dapat dicipta:</translation>
    </message>
    <message>
        <source>The item %1 could not be removed:</source>
        <translation>Item %1 tidak dapat dibuang:</translation>
    </message>
    <message>
        <source>The folder %1 could not be removed:</source>
        <translation>Folder %1 tidak dapat dibuang:</translation>
    </message>
    <message>
        <source>The item %1 could not be renamed:</source>
        <translation>Item %1 tidak dapat dinamakan semula:</translation>
    </message>
    <message>
        <source>The permissions of %1 could not be set:</source>
        <translation>Kebenaran %1 tidak dapat ditetapkan:</translation>
    </message>
    <message>
        <source>The modification time of %1 could not be set:</source>
        <translation>Masa pengubahsuaian %1 tidak dapat ditetapkan:</translation>
    </message>
</context>
<context>
    <name>SSHPrivateKey</name>
    <message>
        <source>The key file is damaged.</source>
        <translation>Fail kunci rosak.</translation>
    </message>
    <message>
        <source>The file is not an OpenSSH private key.</source>
        <translation>Fail itu bukan kunci peribadi OpenSSH.</translation>
    </message>
    <message>
        <source>The file %1 could not be read: %2</source>
        <translation>Fail %1 tidak dapat dibaca: %2</translation>
    </message>
    <message>
        <source>The key is protected by a passphrase. Enter its passphrase.</source>
        <translation>Kunci ini dilindungi oleh frasa laluan. Masukkan frasa laluannya.</translation>
    </message>
    <message>
        <source>The passphrase is not correct.</source>
        <translation>Frasa laluan tidak betul.</translation>
    </message>
</context>
<context>
    <name>SaveNameDialog</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>“%1” already exists. Do you want to replace it?</source>
        <translation>“%1” sudah wujud. Adakah anda mahu menggantikannya?</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ganti</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
</context>
<context>
    <name>SavedServersList</name>
    <message>
        <source>Saved SSH</source>
        <translation>SSH Disimpan</translation>
    </message>
    <message>
        <source>New connection</source>
        <translation>Sambungan baharu</translation>
    </message>
    <message>
        <source>No Saved Servers</source>
        <translation>Tiada Pelayan Disimpan</translation>
    </message>
    <message>
        <source>Connect once and save the profile for one-click reconnect.</source>
        <translation>Sambung sekali dan simpan profil untuk sambung semula dengan satu klik.</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Sambung Semula</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Sunting</translation>
    </message>
    <message>
        <source>Remove…</source>
        <translation>Buang…</translation>
    </message>
</context>
<context>
    <name>SearchCriteria</name>
    <message>
        <source>All types</source>
        <translation>Semua jenis</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Fail</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Imej</translation>
    </message>
    <message>
        <source>Documents</source>
        <translation>Dokumen</translation>
    </message>
    <message>
        <source>Media</source>
        <translation>Media</translation>
    </message>
    <message>
        <source>Archives</source>
        <translation>Arkib</translation>
    </message>
    <message>
        <source>Applications</source>
        <translation>Aplikasi</translation>
    </message>
    <message>
        <source>Symbolic links</source>
        <translation>Pautan simbolik</translation>
    </message>
    <message>
        <source>Any time</source>
        <translation>Bila-bila masa</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Hari ini</translation>
    </message>
    <message>
        <source>Last 7 days</source>
        <translation>7 hari lepas</translation>
    </message>
    <message>
        <source>Last 30 days</source>
        <translation>30 hari lepas</translation>
    </message>
    <message>
        <source>Any size</source>
        <translation>Sebarang saiz</translation>
    </message>
    <message>
        <source>Empty</source>
        <translation>Kosong</translation>
    </message>
    <message>
        <source>Under 10 MB</source>
        <translation>Bawah 10 MB</translation>
    </message>
    <message>
        <source>10–100 MB</source>
        <translation>10–100 MB</translation>
    </message>
    <message>
        <source>Over 100 MB</source>
        <translation>Melebihi 100 MB</translation>
    </message>
</context>
<context>
    <name>SearchFiltersPopover</name>
    <message>
        <source>Search Filters</source>
        <translation>Penapis Carian</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Kosongkan</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Jenis</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Diubah suai</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Saiz</translation>
    </message>
    <message>
        <source>Tag</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Any tag</source>
        <translation>Sebarang tag</translation>
    </message>
    <message>
        <source>Extension</source>
        <translation>Sambungan</translation>
    </message>
    <message>
        <source>e.g. pdf, jpg, php</source>
        <translation>cth. pdf, jpg, php</translation>
    </message>
    <message>
        <source>Search file contents (Regex)</source>
        <translation>Cari kandungan fail (Regex)</translation>
    </message>
    <message>
        <source>Recent Searches</source>
        <translation>Carian Terkini</translation>
    </message>
    <message>
        <source>Content Regex search is available for local files only.</source>
        <translation>Carian Regex kandungan hanya tersedia untuk fail setempat.</translation>
    </message>
    <message>
        <source>Uses the search field as a case-insensitive Regex. Searches UTF-8 local files up to 4 MB; recursive searches inspect up to 10,000 files.</source>
        <translation>Menggunakan medan carian sebagai Regex yang tidak peka huruf besar/kecil. Mencari fail setempat UTF-8 sehingga 4 MB; carian rekursif memeriksa sehingga 10,000 fail.</translation>
    </message>
</context>
<context>
    <name>SecretStore</name>
    <message>
        <source>The password could not be saved in the system keyring: %1</source>
        <translation>Kata laluan tidak dapat disimpan dalam gelang kunci sistem: %1</translation>
    </message>
</context>
<context>
    <name>SecureErase</name>
    <message>
        <source>Select one or more local files first.</source>
        <translation>Pilih satu atau lebih fail tempatan dahulu.</translation>
    </message>
    <message>
        <source>Secure Delete is not available for SFTP files.</source>
        <translation>Padam Selamat tidak tersedia untuk fail SFTP.</translation>
    </message>
    <message>
        <source>The selected volume could not be identified.</source>
        <translation>Volum yang dipilih tidak dapat dikenal pasti.</translation>
    </message>
    <message>
        <source>Secure Delete is only available on a local volume.</source>
        <translation>Padam Selamat hanya tersedia pada volum tempatan.</translation>
    </message>
    <message>
        <source>The selected volume is read-only.</source>
        <translation>Volum yang dipilih adalah baca sahaja.</translation>
    </message>
    <message>
        <source>Secure Delete is not offered on %1 volumes. Copy-on-write file systems and solid-state storage keep earlier copies, so overwriting one file cannot be guaranteed. Use full-disk encryption and erase the whole volume for cryptographic erasure.</source>
        <translation>Padam Selamat tidak ditawarkan pada volum %1. Sistem fail salin-semasa-tulis dan storan keadaan pepejal menyimpan salinan terdahulu, jadi penulisan ganti satu fail tidak dapat dijamin. Gunakan penyulitan cakera penuh dan padam seluruh volum untuk pemadaman kriptografi.</translation>
    </message>
    <message>
        <source>Secure Delete is not available on solid-state storage because wear levelling prevents a reliable per-file overwrite.</source>
        <translation>Padam Selamat tidak tersedia pada storan keadaan pepejal kerana perataan haus menghalang penulisan ganti setiap fail yang boleh dipercayai.</translation>
    </message>
    <message>
        <source>Secure Delete is unavailable because Corvalent could not confirm that this volume is stored on a rotational disk.</source>
        <translation>Padam Selamat tidak tersedia kerana Corvalent tidak dapat mengesahkan bahawa volum ini disimpan pada cakera berputar.</translation>
    </message>
    <message>
        <source>Could not inspect %1: %2</source>
        <translation>Tidak dapat memeriksa %1: %2</translation>
    </message>
    <message>
        <source>Could not enumerate %1.</source>
        <translation>Tidak dapat menyenaraikan %1.</translation>
    </message>
    <message>
        <source>%1 is on another mounted volume.</source>
        <translation>%1 berada pada volum terlekap yang lain.</translation>
    </message>
    <message>
        <source>%1 has other hard links. Secure Delete cannot safely overwrite it.</source>
        <translation>%1 mempunyai pautan keras lain. Padam Selamat tidak dapat menulis gantinya dengan selamat.</translation>
    </message>
    <message>
        <source>%1 changed after it was checked. Secure Delete stopped.</source>
        <translation>%1 berubah selepas ia disemak. Padam Selamat dihentikan.</translation>
    </message>
    <message>
        <source>Could not generate random data for Secure Delete.</source>
        <translation>Tidak dapat menjana data rawak untuk Padam Selamat.</translation>
    </message>
    <message>
        <source>%1 has other hard links. Secure Delete stopped to avoid overwriting those files.</source>
        <translation>%1 mempunyai pautan keras lain. Padam Selamat dihentikan untuk mengelakkan penulisan ganti fail tersebut.</translation>
    </message>
    <message>
        <source>Secure Delete stopped at a mounted volume inside %1.</source>
        <translation>Padam Selamat berhenti pada volum terlekap di dalam %1.</translation>
    </message>
    <message>
        <source>%1 is set to journal its data, which leaves copies in the file system&apos;s journal. Secure Delete cannot safely overwrite it.</source>
        <translation>%1 ditetapkan untuk menjurnal datanya, yang meninggalkan salinan dalam jurnal sistem fail. Padam Selamat tidak dapat menulis gantinya dengan selamat.</translation>
    </message>
    <message>
        <source>Secure Delete is not offered on this %1 volume because it journals file data, which leaves copies in the file system&apos;s journal, so overwriting one file cannot be guaranteed.</source>
        <translation>Padam Selamat tidak ditawarkan pada volum %1 ini kerana ia menjurnal data fail, yang meninggalkan salinan dalam jurnal sistem fail, jadi penulisan ganti satu fail tidak dapat dijamin.</translation>
    </message>
    <message>
        <source>Secure Delete is unavailable because Corvalent could not confirm that this volume does not journal file data.</source>
        <translation>Padam Selamat tidak tersedia kerana Corvalent tidak dapat mengesahkan bahawa volum ini tidak menjurnal data fail.</translation>
    </message>
</context>
<context>
    <name>SecureVaultManager</name>
    <message>
        <source>Enter a name for the vault.</source>
        <translation>Masukkan nama untuk bilik kebal.</translation>
    </message>
    <message>
        <source>Enter a valid vault name without path components.</source>
        <translation>Masukkan nama bilik kebal yang sah tanpa komponen laluan.</translation>
    </message>
    <message>
        <source>Use a password with at least 8 characters.</source>
        <translation>Gunakan kata laluan dengan sekurang-kurangnya 8 aksara.</translation>
    </message>
    <message>
        <source>The vault was created, but its password could not be saved in the system keyring.</source>
        <translation>Bilik kebal telah dicipta, tetapi kata laluannya tidak dapat disimpan dalam gelang kunci sistem.</translation>
    </message>
    <message>
        <source>Encrypted vault created at %1.</source>
        <translation>Bilik kebal tersulit dicipta di %1.</translation>
    </message>
    <message>
        <source>The vault file can no longer be found at %1.</source>
        <translation>Fail bilik kebal tidak lagi ditemui di %1.</translation>
    </message>
    <message>
        <source>The vault&apos;s password could not be read from the system keyring.</source>
        <translation>Kata laluan bilik kebal tidak dapat dibaca daripada gelang kunci sistem.</translation>
    </message>
    <message>
        <source>%1 is unlocked.</source>
        <translation>%1 telah dibuka kunci.</translation>
    </message>
    <message>
        <source>%1 is locked.</source>
        <translation>%1 telah dikunci.</translation>
    </message>
    <message>
        <source>Lock the vault before removing it from Corvalent.</source>
        <translation>Kunci bilik kebal sebelum membuangnya daripada Corvalent.</translation>
    </message>
    <message>
        <source>Removed from Corvalent. The encrypted vault file was not deleted.</source>
        <translation>Dibuang daripada Corvalent. Fail bilik kebal tersulit tidak dipadam.</translation>
    </message>
</context>
<context>
    <name>SecureVaultView</name>
    <message>
        <source>Secure Vault</source>
        <translation>Bilik Kebal Selamat</translation>
    </message>
    <message>
        <source>Create an AES-256 encrypted vault folder at a location you choose.</source>
        <translation>Cipta folder bilik kebal tersulit AES-256 di lokasi pilihan anda.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Tutup</translation>
    </message>
    <message>
        <source>Remove this vault from Corvalent?</source>
        <translation>Buang bilik kebal ini daripada Corvalent?</translation>
    </message>
    <message>
        <source>The encrypted vault folder will remain safely at its current location. Only its Corvalent entry and the password saved in the keyring are removed.</source>
        <translation>Folder bilik kebal tersulit akan kekal dengan selamat di lokasi semasanya. Hanya entri Corvalent dan kata laluan yang disimpan dalam gelang kunci dibuang.</translation>
    </message>
    <message>
        <source>Remove from Corvalent</source>
        <translation>Buang daripada Corvalent</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
</context>
<context>
    <name>ServerNotConnectedView</name>
    <message>
        <source>Connect</source>
        <translation>Sambung</translation>
    </message>
    <message>
        <source>Connect to the server to see the items in this folder.</source>
        <translation>Sambung ke pelayan untuk melihat item dalam folder ini.</translation>
    </message>
    <message>
        <source>Not connected to %1</source>
        <translation>Tidak disambungkan ke %1</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Menyambung…</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>the reason is not known</source>
        <translation>sebabnya tidak diketahui</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>Appearance</source>
        <translation>Penampilan</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>Latar Belakang</translation>
    </message>
    <message>
        <source>Keyboard Shortcuts</source>
        <translation>Pintasan Papan Kekunci</translation>
    </message>
    <message>
        <source>Software Update</source>
        <translation>Kemas Kini Perisian</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Bahasa</translation>
    </message>
    <message>
        <source>Privacy &amp; Access</source>
        <translation>Privasi &amp; Akses</translation>
    </message>
    <message>
        <source>Choose how Corvalent looks and follows the system.</source>
        <translation>Pilih rupa Corvalent dan cara ia mengikut sistem.</translation>
    </message>
    <message>
        <source>Use Vivazo or make Corvalent personal with your own images.</source>
        <translation>Gunakan Vivazo atau peribadikan Corvalent dengan imej anda sendiri.</translation>
    </message>
    <message>
        <source>Assign shortcuts to the file actions you use most.</source>
        <translation>Tetapkan pintasan untuk tindakan fail yang paling kerap anda gunakan.</translation>
    </message>
    <message>
        <source>Learn of new Corvalent releases through a secure connection.</source>
        <translation>Ketahui keluaran baharu Corvalent melalui sambungan yang selamat.</translation>
    </message>
    <message>
        <source>Choose the language used throughout the application.</source>
        <translation>Pilih bahasa yang digunakan di seluruh aplikasi.</translation>
    </message>
    <message>
        <source>Manage the permissions Corvalent needs to access your files.</source>
        <translation>Urus kebenaran yang diperlukan Corvalent untuk mengakses fail anda.</translation>
    </message>
</context>
<context>
    <name>SheetParts</name>
    <message>
        <source>Close</source>
        <translation>Tutup</translation>
    </message>
</context>
<context>
    <name>ShortcutKey</name>
    <message>
        <source>None</source>
        <translation>Tiada</translation>
    </message>
</context>
<context>
    <name>ShortcutsPage</name>
    <message>
        <source>Keyboard shortcut assignments</source>
        <translation>Tugasan pintasan papan kekunci</translation>
    </message>
    <message>
        <source>Reset Defaults</source>
        <translation>Set Semula Lalai</translation>
    </message>
    <message>
        <source>Click a shortcut, then press your preferred combination. Use Ctrl, Alt, Super, or Shift with one key; F1–F12 also work on their own. Press Esc to clear. Reusing a shortcut automatically clears its previous action.</source>
        <translation>Klik pintasan, kemudian tekan gabungan pilihan anda. Gunakan Ctrl, Alt, Super atau Shift dengan satu kekunci; F1–F12 juga berfungsi secara sendiri. Tekan Esc untuk mengosongkan. Menggunakan semula pintasan akan mengosongkan tindakan sebelumnya secara automatik.</translation>
    </message>
</context>
<context>
    <name>SidebarModel</name>
    <message>
        <source>Signing in…</source>
        <translation>Sedang log masuk…</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>Dalam talian</translation>
    </message>
    <message>
        <source>Log out</source>
        <translation>Log keluar</translation>
    </message>
    <message>
        <source>Log in</source>
        <translation>Log masuk</translation>
    </message>
    <message>
        <source>Reconnect: </source>
        <translation>Sambung semula: </translation>
    </message>
    <message>
        <source>Favorites</source>
        <translation>Kegemaran</translation>
    </message>
    <message>
        <source>Quick access</source>
        <translation>Akses pantas</translation>
    </message>
    <message>
        <source>SSH connections</source>
        <translation>Sambungan SSH</translation>
    </message>
    <message>
        <source>Recent locations</source>
        <translation>Lokasi terkini</translation>
    </message>
    <message>
        <source>Frequently used</source>
        <translation>Kerap digunakan</translation>
    </message>
    <message>
        <source>This PC</source>
        <translation>PC Ini</translation>
    </message>
    <message>
        <source>Collapse </source>
        <translation>Kuncupkan </translation>
    </message>
    <message>
        <source>Expand </source>
        <translation>Kembangkan </translation>
    </message>
    <message>
        <source>Click ⭐ in a pane or right-click a folder → Add to Favorites</source>
        <translation>Klik ⭐ dalam anak tetingkap atau klik kanan folder → Tambah ke Kegemaran</translation>
    </message>
    <message>
        <source>Save a server for quick reconnect</source>
        <translation>Simpan pelayan untuk sambung semula dengan pantas</translation>
    </message>
    <message>
        <source>Manage Connections…</source>
        <translation>Urus Sambungan…</translation>
    </message>
    <message>
        <source>Folders you open will appear here.</source>
        <translation>Folder yang anda buka akan dipaparkan di sini.</translation>
    </message>
    <message>
        <source>Your most opened folders will appear here.</source>
        <translation>Folder yang paling kerap anda buka akan dipaparkan di sini.</translation>
    </message>
</context>
<context>
    <name>SidebarView</name>
    <message>
        <source>Desktop</source>
        <translation>Desktop</translation>
    </message>
    <message>
        <source>Documents</source>
        <translation>Dokumen</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Muat Turun</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>Gambar</translation>
    </message>
    <message>
        <source>Applications</source>
        <translation>Aplikasi</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>Muzik</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Tetapan</translation>
    </message>
    <message>
        <source>Light / Dark / Glass theme</source>
        <translation>Tema Cerah / Gelap / Kaca</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Cerah</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Gelap</translation>
    </message>
    <message>
        <source>Glass</source>
        <translation>Kaca</translation>
    </message>
    <message>
        <source>Remove from Favorites</source>
        <translation>Buang daripada Kegemaran</translation>
    </message>
    <message>
        <source>Add to Favorites</source>
        <translation>Tambah ke Kegemaran</translation>
    </message>
    <message>
        <source>Remove from Recent</source>
        <translation>Buang daripada Terkini</translation>
    </message>
    <message>
        <source>Log out</source>
        <translation>Log keluar</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Sambung Semula</translation>
    </message>
    <message>
        <source>Edit Connection…</source>
        <translation>Edit Sambungan…</translation>
    </message>
    <message>
        <source>Videos</source>
        <translation>Video</translation>
    </message>
</context>
<context>
    <name>SidecarWrite</name>
    <message>
        <source>The attributes of “%1” could not be read: %2</source>
        <translation>Atribut “%1” tidak dapat dibaca: %2</translation>
    </message>
    <message>
        <source>The new contents of “%1” could not be written to the disk: %2</source>
        <translation>Kandungan baharu “%1” tidak dapat ditulis ke cakera: %2</translation>
    </message>
    <message>
        <source>The permissions of “%1” could not be kept: %2</source>
        <translation>Kebenaran “%1” tidak dapat dikekalkan: %2</translation>
    </message>
    <message>
        <source>“%1” could not be replaced: %2</source>
        <translation>“%1” tidak dapat digantikan: %2</translation>
    </message>
    <message>
        <source>The new contents of “%1” could not be written: %2</source>
        <translation>Kandungan baharu “%1” tidak dapat ditulis: %2</translation>
    </message>
    <message>
        <source>“%1” could not be written: %2</source>
        <translation>“%1” tidak dapat ditulis: %2</translation>
    </message>
    <message>
        <source>The owner of “%1” could not be kept: %2</source>
        <translation>Pemilik “%1” tidak dapat dikekalkan: %2</translation>
    </message>
    <message>
        <source>“%1” changed on disk since it was opened.</source>
        <translation>“%1” telah berubah pada cakera sejak dibuka.</translation>
    </message>
    <message>
        <source>“%1” could not be opened for writing: %2</source>
        <translation>“%1” tidak dapat dibuka untuk ditulis: %2</translation>
    </message>
    <message>
        <source>“%1” is not a regular file.</source>
        <translation>“%1” bukan fail biasa.</translation>
    </message>
    <message>
        <source>The old contents of “%1” could not be kept aside: %2</source>
        <translation>Kandungan lama “%1” tidak dapat disimpan ke tepi: %2</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>The lock file %1 could not be opened: %2</source>
        <translation>Fail kunci %1 tidak dapat dibuka: %2</translation>
    </message>
    <message>
        <source>The lock file %1 could not be locked: %2</source>
        <translation>Fail kunci %1 tidak dapat dikunci: %2</translation>
    </message>
    <message>
        <source>Corvalent is already running but does not answer. Quit it and try again.</source>
        <translation>Corvalent sudah berjalan tetapi tidak menjawab. Tutup aplikasi itu dan cuba lagi.</translation>
    </message>
</context>
<context>
    <name>SoftwareUpdatePage</name>
    <message>
        <source>Corvalent updates</source>
        <translation>Kemas kini Corvalent</translation>
    </message>
    <message>
        <source>Corvalent %1</source>
        <translation>Corvalent %1</translation>
    </message>
    <message>
        <source>Check Now</source>
        <translation>Semak Sekarang</translation>
    </message>
    <message>
        <source>Automatically check for updates</source>
        <translation>Semak kemas kini secara automatik</translation>
    </message>
    <message>
        <source>Corvalent checks securely in the background and notifies you when a release is available.</source>
        <translation>Corvalent menyemak dengan selamat di latar belakang dan memberitahu anda apabila keluaran baharu tersedia.</translation>
    </message>
    <message>
        <source>Download and install automatically</source>
        <translation>Muat turun dan pasang secara automatik</translation>
    </message>
    <message>
        <source>Install verified updates quietly when possible, then finish during relaunch.</source>
        <translation>Pasang kemas kini yang disahkan secara senyap apabila boleh, kemudian selesaikan semasa dilancarkan semula.</translation>
    </message>
    <message>
        <source>Check frequency</source>
        <translation>Kekerapan semakan</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Harian</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Mingguan</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Bulanan</translation>
    </message>
    <message>
        <source>Corvalent checks for new releases over HTTPS with certificate checks and only tells you when one is available: nothing is downloaded or installed, and no system information is sent with update checks.</source>
        <translation>Corvalent menyemak keluaran baharu melalui HTTPS dengan semakan sijil dan hanya memberitahu anda apabila ada yang tersedia: tiada apa-apa dimuat turun atau dipasang, dan tiada maklumat sistem dihantar bersama semakan kemas kini.</translation>
    </message>
    <message>
        <source>Last checked %1</source>
        <translation>Kali terakhir disemak %1</translation>
    </message>
    <message>
        <source>No update check has completed yet</source>
        <translation>Belum ada semakan kemas kini yang selesai</translation>
    </message>
</context>
<context>
    <name>StorageAnalyzerPane</name>
    <message>
        <source>Choose a folder to analyze</source>
        <translation>Pilih folder untuk dianalisis</translation>
    </message>
    <message>
        <source>Analyze</source>
        <translation>Analisis</translation>
    </message>
    <message>
        <source>Scanning folder…</source>
        <translation>Mengimbas folder…</translation>
    </message>
    <message>
        <source>Allocated disk usage is calculated in the background.</source>
        <translation>Penggunaan cakera yang diperuntukkan dikira di latar belakang.</translation>
    </message>
    <message>
        <source>Cancel Scan</source>
        <translation>Batalkan Imbasan</translation>
    </message>
    <message>
        <source>Choose a Folder</source>
        <translation>Pilih Folder</translation>
    </message>
    <message>
        <source>Select a local folder to find what is occupying disk space.</source>
        <translation>Pilih folder setempat untuk mencari apa yang menggunakan ruang cakera.</translation>
    </message>
    <message>
        <source>Choose Folder…</source>
        <translation>Pilih Folder…</translation>
    </message>
    <message>
        <source>Include hidden files</source>
        <translation>Sertakan fail tersembunyi</translation>
    </message>
    <message>
        <source>Stay on this volume</source>
        <translation>Kekal pada volum ini</translation>
    </message>
    <message>
        <source>Symlinks are skipped</source>
        <translation>Pautan simbolik dilangkau</translation>
    </message>
    <message>
        <source>Allocated</source>
        <translation>Diperuntukkan</translation>
    </message>
    <message>
        <source>Logical Size</source>
        <translation>Saiz Logik</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Fail</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>Unreadable</source>
        <translation>Tidak Boleh Dibaca</translation>
    </message>
    <message>
        <source>Volume usage</source>
        <translation>Penggunaan volum</translation>
    </message>
    <message>
        <source>Overview</source>
        <translation>Gambaran Keseluruhan</translation>
    </message>
    <message>
        <source>Largest Folders</source>
        <translation>Folder Terbesar</translation>
    </message>
    <message>
        <source>Largest Files</source>
        <translation>Fail Terbesar</translation>
    </message>
    <message>
        <source>File Types</source>
        <translation>Jenis Fail</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>Imbas</translation>
    </message>
    <message>
        <source>%1 used · %2 available</source>
        <translation>%1 digunakan · %2 tersedia</translation>
    </message>
    <message>
        <source>No folders inside the scanned folder.</source>
        <translation>Tiada folder di dalam folder yang diimbas.</translation>
    </message>
    <message>
        <source>No files inside the scanned folder.</source>
        <translation>Tiada fail di dalam folder yang diimbas.</translation>
    </message>
</context>
<context>
    <name>StorageItemRow</name>
    <message>
        <source>Show in File Manager</source>
        <translation>Tunjukkan dalam Pengurus Fail</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Buka</translation>
    </message>
    <message>
        <source>Copy Path</source>
        <translation>Salin Laluan</translation>
    </message>
</context>
<context>
    <name>StorageScan</name>
    <message>
        <source>The folder could not be opened because it does not exist.</source>
        <translation>Folder tidak dapat dibuka kerana ia tidak wujud.</translation>
    </message>
    <message>
        <source>No Extension</source>
        <translation>Tiada Sambungan</translation>
    </message>
</context>
<context>
    <name>StorageUtilitiesWindow</name>
    <message>
        <source>Storage Utilities</source>
        <translation>Utiliti Storan</translation>
    </message>
    <message>
        <source>Disk Space</source>
        <translation>Ruang Cakera</translation>
    </message>
    <message>
        <source>Archive Inspector</source>
        <translation>Pemeriksa Arkib</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>StoredFileWrites</name>
    <message>
        <source>%1 could not be written: %2. Corvalent tries again at the next change.</source>
        <translation>%1 tidak dapat ditulis: %2. Corvalent akan mencuba lagi pada perubahan seterusnya.</translation>
    </message>
</context>
<context>
    <name>SuspiciousFileAssessment</name>
    <message>
        <source>Remote executable, installer or script</source>
        <translation>Boleh laku, pemasang atau skrip jauh</translation>
    </message>
    <message>
        <source>Opening this item may run code supplied by a remote server.</source>
        <translation>Membuka item ini mungkin menjalankan kod yang dibekalkan oleh pelayan jauh.</translation>
    </message>
    <message>
        <source>Downloaded from the internet</source>
        <translation>Dimuat turun dari internet</translation>
    </message>
    <message>
        <source>Your web browser marked this item as downloaded from the internet.</source>
        <translation>Pelayar web anda menandakan item ini sebagai dimuat turun dari internet.</translation>
    </message>
    <message>
        <source>In Corvalent Quarantine</source>
        <translation>Dalam Kuarantin Corvalent</translation>
    </message>
    <message>
        <source>The item was previously isolated from normal browsing.</source>
        <translation>Item ini sebelum ini telah diasingkan daripada pelayaran biasa.</translation>
    </message>
    <message>
        <source>Executable disguised as a document or media file</source>
        <translation>Boleh laku yang menyamar sebagai fail dokumen atau media</translation>
    </message>
    <message>
        <source>Its filename contains a document or media extension before an executable extension.</source>
        <translation>Nama failnya mengandungi sambungan dokumen atau media sebelum sambungan boleh laku.</translation>
    </message>
    <message>
        <source>Filename contains hidden or direction-changing characters</source>
        <translation>Nama fail mengandungi aksara tersembunyi atau pengubah arah</translation>
    </message>
    <message>
        <source>The displayed filename can be misleading in some applications.</source>
        <translation>Nama fail yang dipaparkan boleh mengelirukan dalam sesetengah aplikasi.</translation>
    </message>
    <message>
        <source>Executable symbolic link</source>
        <translation>Pautan simbolik boleh laku</translation>
    </message>
    <message>
        <source>The item points somewhere else; review its destination before opening it.</source>
        <translation>Item ini menuding ke tempat lain; semak destinasinya sebelum membukanya.</translation>
    </message>
    <message>
        <source>Caution</source>
        <translation>Berhati-hati</translation>
    </message>
    <message>
        <source>Elevated risk</source>
        <translation>Risiko meningkat</translation>
    </message>
    <message>
        <source>High risk</source>
        <translation>Risiko tinggi</translation>
    </message>
</context>
<context>
    <name>SuspiciousFileOpenPrompt</name>
    <message>
        <source>Open potentially risky file?</source>
        <translation>Buka fail yang mungkin berisiko?</translation>
    </message>
    <message>
        <source>%1 may execute code when opened. Corvalent flagged it because: %2. Opening it will hand the file to the selected application.</source>
        <translation>%1 mungkin melaksanakan kod apabila dibuka. Corvalent menandakannya kerana: %2. Membukanya akan menyerahkan fail kepada aplikasi yang dipilih.</translation>
    </message>
</context>
<context>
    <name>TabStripBar</name>
    <message>
        <source>New tab (Ctrl+T)</source>
        <translation>Tab baharu (Ctrl+T)</translation>
    </message>
    <message>
        <source>New tab</source>
        <translation>Tab baharu</translation>
    </message>
</context>
<context>
    <name>TabStripView</name>
    <message>
        <source>This PC</source>
        <translation>PC Ini</translation>
    </message>
    <message>
        <source>SFTP Server</source>
        <translation>Pelayan SFTP</translation>
    </message>
    <message>
        <source>File System</source>
        <translation>Sistem Fail</translation>
    </message>
    <message>
        <source>Close tab (Ctrl+W)</source>
        <translation>Tutup tab (Ctrl+W)</translation>
    </message>
</context>
<context>
    <name>TerminalLauncher</name>
    <message>
        <source>No terminal program %1 was found.</source>
        <translation>Tiada program terminal %1 ditemui.</translation>
    </message>
</context>
<context>
    <name>ThisPCView</name>
    <message>
        <source>Open</source>
        <translation>Buka</translation>
    </message>
    <message>
        <source>Open in Terminal</source>
        <translation>Buka dalam Terminal</translation>
    </message>
    <message>
        <source>%1 free of %2</source>
        <translation>%1 kosong daripada %2</translation>
    </message>
    <message>
        <source>Devices and drives</source>
        <translation>Peranti dan pemacu</translation>
    </message>
    <message>
        <source>Network locations</source>
        <translation>Lokasi rangkaian</translation>
    </message>
</context>
<context>
    <name>ToolHeader</name>
    <message>
        <source>Close</source>
        <translation>Tutup</translation>
    </message>
</context>
<context>
    <name>TransferRecord</name>
    <message>
        <source>it is no longer at %1.</source>
        <translation>ia tiada lagi di %1.</translation>
    </message>
    <message>
        <source>it is no longer in Trash.</source>
        <translation>ia tiada lagi dalam Tong Sampah.</translation>
    </message>
    <message>
        <source>could not reverse partial transfer (%1)</source>
        <translation>tidak dapat membalikkan pemindahan separa (%1)</translation>
    </message>
    <message>
        <source>could not restore replaced item (%1)</source>
        <translation>tidak dapat memulihkan item yang digantikan (%1)</translation>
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
<context>
    <name>TrashJob</name>
    <message>
        <source>Undo could not restore all items:
</source>
        <translation>Buat asal tidak dapat memulihkan semua item:
</translation>
    </message>
    <message>
        <source>Redo could not move all items to Trash:
</source>
        <translation>Buat semula tidak dapat mengalihkan semua item ke Tong Sampah:
</translation>
    </message>
    <message>
        <source>: recovery journal could not be updated</source>
        <translation>: jurnal pemulihan tidak dapat dikemas kini</translation>
    </message>
    <message>
        <source>Uninstall App</source>
        <translation>Nyahpasang Aplikasi</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Padam</translation>
    </message>
</context>
<context>
    <name>TrashRecord</name>
    <message>
        <source>it is no longer in Trash.</source>
        <translation>ia tiada lagi dalam Tong Sampah.</translation>
    </message>
    <message>
        <source>an item already exists at the original location.</source>
        <translation>item sudah wujud di lokasi asal.</translation>
    </message>
    <message>
        <source>it is no longer at the original location.</source>
        <translation>ia tiada lagi di lokasi asal.</translation>
    </message>
</context>
<context>
    <name>UpdateNotices</name>
    <message>
        <source>Corvalent %1 is available. Install it through your system&apos;s software updates or from the release page.</source>
        <translation>Corvalent %1 kini tersedia. Pasangkannya melalui kemas kini perisian sistem anda atau dari halaman keluaran.</translation>
    </message>
    <message>
        <source>A new version of Corvalent is available</source>
        <translation>Versi baharu Corvalent tersedia</translation>
    </message>
    <message>
        <source>Corvalent is up to date</source>
        <translation>Corvalent sudah terkini</translation>
    </message>
    <message>
        <source>Corvalent %1 is the newest version available.</source>
        <translation>Corvalent %1 ialah versi terbaharu yang tersedia.</translation>
    </message>
    <message>
        <source>The update check failed</source>
        <translation>Semakan kemas kini gagal</translation>
    </message>
    <message>
        <source>View Release</source>
        <translation>Lihat Keluaran</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Kemudian</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>UtilitySheetParts</name>
    <message>
        <source>Close</source>
        <translation>Tutup</translation>
    </message>
</context>
<context>
    <name>VaultCommands</name>
    <message>
        <source>Corvalent could not prepare the vault command output.</source>
        <translation>Corvalent tidak dapat menyediakan output arahan bilik kebal.</translation>
    </message>
    <message>
        <source>The system could not complete the vault operation.</source>
        <translation>Sistem tidak dapat menyelesaikan operasi bilik kebal.</translation>
    </message>
    <message>
        <source>The folder for unlocked vaults is not private: %1</source>
        <translation>Folder untuk bilik kebal yang dibuka kunci bukan peribadi: %1</translation>
    </message>
    <message>
        <source>%1 could not be started: %2</source>
        <translation>%1 tidak dapat dimulakan: %2</translation>
    </message>
    <message>
        <source>A vault named %1 already exists in this location.</source>
        <translation>Bilik kebal bernama %1 sudah wujud di lokasi ini.</translation>
    </message>
    <message>
        <source>The system did not return a mount location for this vault.</source>
        <translation>Sistem tidak memberikan lokasi lekapan untuk bilik kebal ini.</translation>
    </message>
    <message>
        <source>The vault cannot be unlocked: its gocryptfs.conf is not a small regular file.</source>
        <translation>Bilik kebal tidak dapat dibuka kunci: gocryptfs.conf miliknya bukan fail biasa yang kecil.</translation>
    </message>
    <message>
        <source>%1 did not finish in time and was stopped.</source>
        <translation>%1 tidak selesai dalam masa dan telah dihentikan.</translation>
    </message>
</context>
<context>
    <name>VaultCreateForm</name>
    <message>
        <source>Choose Location…</source>
        <translation>Pilih Lokasi…</translation>
    </message>
    <message>
        <source>Private Vault</source>
        <translation>Bilik Kebal Peribadi</translation>
    </message>
    <message>
        <source>Save the password in the system keyring</source>
        <translation>Simpan kata laluan dalam gelang kunci sistem</translation>
    </message>
    <message>
        <source>Create Encrypted Vault</source>
        <translation>Cipta Bilik Kebal Tersulit</translation>
    </message>
    <message>
        <source>Create encrypted vault</source>
        <translation>Cipta bilik kebal tersulit</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Lokasi</translation>
    </message>
    <message>
        <source>Vault name</source>
        <translation>Nama bilik kebal</translation>
    </message>
    <message>
        <source>At least 8 characters</source>
        <translation>Sekurang-kurangnya 8 aksara</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Kata Laluan</translation>
    </message>
    <message>
        <source>Re-enter password</source>
        <translation>Masukkan semula kata laluan</translation>
    </message>
    <message>
        <source>Confirm password</source>
        <translation>Sahkan kata laluan</translation>
    </message>
    <message>
        <source>The vault is a folder of encrypted files: it has no fixed size and only uses disk space for the files you put inside.</source>
        <translation>Bilik kebal ialah folder fail tersulit: ia tiada saiz tetap dan hanya menggunakan ruang cakera untuk fail yang anda letakkan di dalamnya.</translation>
    </message>
    <message>
        <source>Choose vault location</source>
        <translation>Pilih lokasi bilik kebal</translation>
    </message>
    <message>
        <source>Choose Location</source>
        <translation>Pilih Lokasi</translation>
    </message>
</context>
<context>
    <name>VaultListSection</name>
    <message>
        <source>No encrypted vaults</source>
        <translation>Tiada bilik kebal tersulit</translation>
    </message>
    <message>
        <source>Create one above and choose where its encrypted folder should live.</source>
        <translation>Cipta satu di atas dan pilih tempat folder tersulitnya disimpan.</translation>
    </message>
    <message>
        <source>Your vaults</source>
        <translation>Bilik kebal anda</translation>
    </message>
</context>
<context>
    <name>VaultPasswordSheet</name>
    <message>
        <source>Unlock %1</source>
        <translation>Buka kunci %1</translation>
    </message>
    <message>
        <source>Vault password</source>
        <translation>Kata laluan bilik kebal</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Buka Kunci</translation>
    </message>
</context>
<context>
    <name>VaultRow</name>
    <message>
        <source>Unlocked at %1</source>
        <translation>Dibuka kunci di %1</translation>
    </message>
    <message>
        <source>Locked · Password in the keyring</source>
        <translation>Dikunci · Kata laluan dalam gelang kunci</translation>
    </message>
    <message>
        <source>Locked · Password required</source>
        <translation>Dikunci · Kata laluan diperlukan</translation>
    </message>
    <message>
        <source>Unlock from Keyring</source>
        <translation>Buka Kunci daripada Gelang Kunci</translation>
    </message>
    <message>
        <source>Unlock…</source>
        <translation>Buka Kunci…</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Buka</translation>
    </message>
    <message>
        <source>Lock</source>
        <translation>Kunci</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Lagi</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>Tunjukkan dalam Pengurus Fail</translation>
    </message>
    <message>
        <source>Remove from Corvalent…</source>
        <translation>Buang daripada Corvalent…</translation>
    </message>
</context>
<context>
    <name>WebDownload</name>
    <message>
        <source>The download could not be saved: %1</source>
        <translation>Muat turun tidak dapat disimpan: %1</translation>
    </message>
    <message>
        <source>The server stopped sending data.</source>
        <translation>Pelayan berhenti menghantar data.</translation>
    </message>
</context>
<context>
    <name>WindowAlerts</name>
    <message>
        <source>Restart Corvalent?</source>
        <translation>Mulakan Semula Corvalent?</translation>
    </message>
    <message>
        <source>The menu bar and dialogs finish switching language after a restart.</source>
        <translation>Bar menu dan dialog selesai bertukar bahasa selepas dimulakan semula.</translation>
    </message>
    <message>
        <source>Restart Now</source>
        <translation>Mulakan Semula Sekarang</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Nanti</translation>
    </message>
    <message>
        <source>SSH Connection</source>
        <translation>Sambungan SSH</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Could Not Save</source>
        <translation>Tidak Dapat Disimpan</translation>
    </message>
    <message>
        <source>Interrupted Save</source>
        <translation>Simpanan Terganggu</translation>
    </message>
</context>
<context>
    <name>WorkspacePane</name>
    <message>
        <source>Workspace name</source>
        <translation>Nama ruang kerja</translation>
    </message>
    <message>
        <source>Save Current Workspace</source>
        <translation>Simpan Ruang Kerja Semasa</translation>
    </message>
    <message>
        <source>No Saved Workspaces</source>
        <translation>Tiada Ruang Kerja Disimpan</translation>
    </message>
    <message>
        <source>Save the active tab, its folders and the dual-pane layout for one-click reuse.</source>
        <translation>Simpan tab aktif, folder-foldernya dan susun atur dwi-anak tetingkap untuk digunakan semula dengan satu klik.</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Buka</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Padam</translation>
    </message>
</context>
<context>
    <name>ZipArchive</name>
    <message>
        <source>The archive “%1” could not be read: %2</source>
        <translation>Arkib “%1” tidak dapat dibaca: %2</translation>
    </message>
    <message>
        <source>The zip tool could not be started: %1</source>
        <translation>Alat zip tidak dapat dimulakan: %1</translation>
    </message>
    <message>
        <source>The ZIP archive could not be rebuilt.</source>
        <translation>Arkib ZIP tidak dapat dibina semula.</translation>
    </message>
</context>
</TS>
