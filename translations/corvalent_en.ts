<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>AppUninstallConfirmation</name>
    <message numerus="yes">
        <source>Uninstall %n apps?</source>
        <translation>
            <numerusform>Uninstall %n app?</numerusform>
            <numerusform>Uninstall %n apps?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>BackgroundPage</name>
    <message numerus="yes">
        <source>%n images</source>
        <translation>
            <numerusform>%n image</numerusform>
            <numerusform>%n images</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>BatchRenameSheet</name>
    <message numerus="yes">
        <source>Batch Rename — %n items</source>
        <translation>
            <numerusform>Batch Rename — %n item</numerusform>
            <numerusform>Batch Rename — %n items</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Rename %n items</source>
        <translation>
            <numerusform>Rename %n item</numerusform>
            <numerusform>Rename %n items</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ChecksumToolView</name>
    <message numerus="yes">
        <source>Calculating checksums for %1 of %n file(s)…</source>
        <translation>
            <numerusform>Calculating checksums for %1 of %n file…</numerusform>
            <numerusform>Calculating checksums for %1 of %n files…</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DuplicateFinderPane</name>
    <message numerus="yes">
        <source>%n duplicate group(s)</source>
        <translation>
            <numerusform>%n duplicate group</numerusform>
            <numerusform>%n duplicate groups</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s)</source>
        <translation>
            <numerusform>%n file</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n identical file(s) · %1 each</source>
        <translation>
            <numerusform>%n identical file · %1 each</numerusform>
            <numerusform>%n identical files · %1 each</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FileCompareTextView</name>
    <message numerus="yes">
        <source>%n changed line(s)</source>
        <translation>
            <numerusform>%n changed line</numerusform>
            <numerusform>%n changed lines</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FileInfoPanel</name>
    <message numerus="yes">
        <source>%n items selected</source>
        <translation>
            <numerusform>%n item selected</numerusform>
            <numerusform>%n items selected</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FileOperationSafetyPrompt</name>
    <message numerus="yes">
        <source>%n folder(s)</source>
        <translation>
            <numerusform>%n folder</numerusform>
            <numerusform>%n folders</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n item(s)</source>
        <translation>
            <numerusform>%n item</numerusform>
            <numerusform>%n items</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FolderCompareModel</name>
    <message numerus="yes">
        <source>Copy %n item(s)</source>
        <translation>
            <numerusform>Copy %n item</numerusform>
            <numerusform>Copy %n items</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GitRepositoryHeader</name>
    <message numerus="yes">
        <source>%n conflict(s)</source>
        <translation>
            <numerusform>%n conflict</numerusform>
            <numerusform>%n conflicts</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n change(s)</source>
        <translation>
            <numerusform>%n change</numerusform>
            <numerusform>%n changes</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HexEditorModel</name>
    <message numerus="yes">
        <source>Only %n byte(s) were pasted because the selection reaches the end of the file.</source>
        <translation>
            <numerusform>Only %n byte was pasted because the selection reaches the end of the file.</numerusform>
            <numerusform>Only %n bytes were pasted because the selection reaches the end of the file.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HexEditorView</name>
    <message numerus="yes">
        <source>%n byte(s) selected</source>
        <translation>
            <numerusform>%n byte selected</numerusform>
            <numerusform>%n bytes selected</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LocalLocationBackend</name>
    <message numerus="yes">
        <source>The folder &quot;%1&quot; did not answer within %n second(s). Its drive or network mount may have stopped responding.</source>
        <translation>
            <numerusform>The folder &quot;%1&quot; did not answer within %n second. Its drive or network mount may have stopped responding.</numerusform>
            <numerusform>The folder &quot;%1&quot; did not answer within %n seconds. Its drive or network mount may have stopped responding.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LocalTransferJob</name>
    <message numerus="yes">
        <source>%1 %n item(s) from %2 to %3…</source>
        <translation>
            <numerusform>%1 %n item from %2 to %3…</numerusform>
            <numerusform>%1 %n items from %2 to %3…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Moved %n item(s) to %1</source>
        <translation>
            <numerusform>Moved %n item to %1</numerusform>
            <numerusform>Moved %n items to %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Copied %n item(s) to %1</source>
        <translation>
            <numerusform>Copied %n item to %1</numerusform>
            <numerusform>Copied %n items to %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> — skipped %n</source>
        <translation>
            <numerusform> — skipped %n</numerusform>
            <numerusform> — skipped %n</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>OperationRecovery</name>
    <message numerus="yes">
        <source>A %1 operation involving %n item(s) did not finish. Corvalent can roll it back to the previous safe state.</source>
        <translation>
            <numerusform>A %1 operation involving %n item did not finish. Corvalent can roll it back to the previous safe state.</numerusform>
            <numerusform>A %1 operation involving %n items did not finish. Corvalent can roll it back to the previous safe state.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>OperationStatusBar</name>
    <message numerus="yes">
        <source>%n failed</source>
        <translation>
            <numerusform>%n failed</numerusform>
            <numerusform>%n failed</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PaneStatusBar</name>
    <message numerus="yes">
        <source>%n result(s)</source>
        <translation>
            <numerusform>%n result</numerusform>
            <numerusform>%n results</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Loading… %n item(s) so far</source>
        <translation>
            <numerusform>Loading… %n item so far</numerusform>
            <numerusform>Loading… %n items so far</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n item(s)</source>
        <translation>
            <numerusform>%n item</numerusform>
            <numerusform>%n items</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PaneViewModel</name>
    <message numerus="yes">
        <source>Extracting %n archive(s)…</source>
        <translation>
            <numerusform>Extracting %n archive…</numerusform>
            <numerusform>Extracting %n archives…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Extracted %n archive(s)</source>
        <translation>
            <numerusform>Extracted %n archive</numerusform>
            <numerusform>Extracted %n archives</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Moving %n item(s) to Corvalent Quarantine…</source>
        <translation>
            <numerusform>Moving %n item to Corvalent Quarantine…</numerusform>
            <numerusform>Moving %n items to Corvalent Quarantine…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Moved %n item(s) to Corvalent Quarantine</source>
        <translation>
            <numerusform>Moved %n item to Corvalent Quarantine</numerusform>
            <numerusform>Moved %n items to Corvalent Quarantine</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Securely deleting %n item(s)…</source>
        <translation>
            <numerusform>Securely deleting %n item…</numerusform>
            <numerusform>Securely deleting %n items…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Securely deleted %n item(s)</source>
        <translation>
            <numerusform>Securely deleted %n item</numerusform>
            <numerusform>Securely deleted %n items</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 %n item(s)</source>
        <translation>
            <numerusform>%1 %n item</numerusform>
            <numerusform>%1 %n items</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Skipped %n existing item(s).</source>
        <translation>
            <numerusform>Skipped %n existing item.</numerusform>
            <numerusform>Skipped %n existing items.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ProcessViewerView</name>
    <message numerus="yes">
        <source>%1 of %n process(es)</source>
        <translation>
            <numerusform>%1 of %n process</numerusform>
            <numerusform>%1 of %n processes</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PromptTexts</name>
    <message numerus="yes">
        <source>%n more item(s)</source>
        <translation>
            <numerusform>%n more item</numerusform>
            <numerusform>%n more items</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n more app(s)</source>
        <translation>
            <numerusform>%n more app</numerusform>
            <numerusform>%n more apps</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Moving %n item(s) to Trash…</source>
        <translation>
            <numerusform>Moving %n item to Trash…</numerusform>
            <numerusform>Moving %n items to Trash…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Uninstalling %n apps…</source>
        <translation>
            <numerusform>Uninstalling %n app…</numerusform>
            <numerusform>Uninstalling %n apps…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Uninstalled %n apps (moved to Trash)</source>
        <translation>
            <numerusform>Uninstalled %n app (moved to Trash)</numerusform>
            <numerusform>Uninstalled %n apps (moved to Trash)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Moved %n items to Trash</source>
        <translation>
            <numerusform>Moved %n item to Trash</numerusform>
            <numerusform>Moved %n items to Trash</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RemoteDeleteJob</name>
    <message numerus="yes">
        <source>Deleted %n remote item(s)</source>
        <translation>
            <numerusform>Deleted %n remote item</numerusform>
            <numerusform>Deleted %n remote items</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Deleting %n remote item(s)…</source>
        <translation>
            <numerusform>Deleting %n remote item…</numerusform>
            <numerusform>Deleting %n remote items…</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RemoteExtractionJob</name>
    <message numerus="yes">
        <source>Extracted %n archive(s)</source>
        <translation>
            <numerusform>Extracted %n archive</numerusform>
            <numerusform>Extracted %n archives</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Extract %n SFTP archive(s)</source>
        <translation>
            <numerusform>Extract %n SFTP archive</numerusform>
            <numerusform>Extract %n SFTP archives</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Extracting %n archive(s) on SFTP server…</source>
        <translation>
            <numerusform>Extracting %n archive on SFTP server…</numerusform>
            <numerusform>Extracting %n archives on SFTP server…</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SFTPDownloadJob</name>
    <message numerus="yes">
        <source>Downloaded %n item(s)</source>
        <translation>
            <numerusform>Downloaded %n item</numerusform>
            <numerusform>Downloaded %n items</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Download %n item(s) as ZIP</source>
        <translation>
            <numerusform>Download %n item as ZIP</numerusform>
            <numerusform>Download %n items as ZIP</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Download %n item(s)</source>
        <translation>
            <numerusform>Download %n item</numerusform>
            <numerusform>Download %n items</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Downloading %n item(s)…</source>
        <translation>
            <numerusform>Downloading %n item…</numerusform>
            <numerusform>Downloading %n items…</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SFTPFolderSyncModel</name>
    <message numerus="yes">
        <source>Sync %n file(s) to this computer</source>
        <translation>
            <numerusform>Sync %n file to this computer</numerusform>
            <numerusform>Sync %n files to this computer</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Sync %n file(s) to SFTP</source>
        <translation>
            <numerusform>Sync %n file to SFTP</numerusform>
            <numerusform>Sync %n files to SFTP</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SFTPFolderSyncRun</name>
    <message numerus="yes">
        <source>Synced %n file(s)</source>
        <translation>
            <numerusform>Synced %n file</numerusform>
            <numerusform>Synced %n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Synced %n file(s), skipped %1</source>
        <translation>
            <numerusform>Synced %n file, skipped %1</numerusform>
            <numerusform>Synced %n files, skipped %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Syncing %n file(s)…</source>
        <translation>
            <numerusform>Syncing %n file…</numerusform>
            <numerusform>Syncing %n files…</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SFTPPermissionsModel</name>
    <message numerus="yes">
        <source>Updated permissions on %n item(s)</source>
        <translation>
            <numerusform>Updated permissions on %n item</numerusform>
            <numerusform>Updated permissions on %n items</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SFTPTransferJob</name>
    <message numerus="yes">
        <source>Moved %n item(s)</source>
        <translation>
            <numerusform>Moved %n item</numerusform>
            <numerusform>Moved %n items</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Copied %n item(s)</source>
        <translation>
            <numerusform>Copied %n item</numerusform>
            <numerusform>Copied %n items</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 %n item(s) over SFTP</source>
        <translation>
            <numerusform>%1 %n item over SFTP</numerusform>
            <numerusform>%1 %n items over SFTP</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 %n item(s) over SFTP…</source>
        <translation>
            <numerusform>%1 %n item over SFTP…</numerusform>
            <numerusform>%1 %n items over SFTP…</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SFTPUploadJob</name>
    <message numerus="yes">
        <source>Upload %n item(s) over SFTP</source>
        <translation>
            <numerusform>Upload %n item over SFTP</numerusform>
            <numerusform>Upload %n items over SFTP</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Uploading %n item(s) over SFTP…</source>
        <translation>
            <numerusform>Uploading %n item over SFTP…</numerusform>
            <numerusform>Uploading %n items over SFTP…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Uploaded and extracted %n item(s)</source>
        <translation>
            <numerusform>Uploaded and extracted %n item</numerusform>
            <numerusform>Uploaded and extracted %n items</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Uploaded %n item(s)</source>
        <translation>
            <numerusform>Uploaded %n item</numerusform>
            <numerusform>Uploaded %n items</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SFTPUploadSheet</name>
    <message numerus="yes">
        <source>%n item(s) selected</source>
        <translation>
            <numerusform>%n item selected</numerusform>
            <numerusform>%n items selected</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Upload %n Item(s)</source>
        <translation>
            <numerusform>Upload %n Item</numerusform>
            <numerusform>Upload %n Items</numerusform>
        </translation>
    </message>
</context>
</TS>
