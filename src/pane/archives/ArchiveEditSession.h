#pragma once

#include <QUrl>

// The link between a browsed ZIP archive and the workspace folder it was unpacked into.
struct ArchiveEditSession {
    QUrl archiveURL;
    QUrl workspaceURL;
    // The server's file that `archiveURL` is a downloaded copy of; empty for a local archive.
    // Edits reach the copy only.
    QUrl serverURL;
};
