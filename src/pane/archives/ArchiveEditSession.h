#pragma once

#include <QUrl>

// The link between a browsed ZIP archive and the workspace folder it was unpacked into.
struct ArchiveEditSession {
    QUrl archiveURL;
    QUrl workspaceURL;
};
