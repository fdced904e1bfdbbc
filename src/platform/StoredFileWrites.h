#pragma once

#include "platform/UnreadNotices.h"

#include <QSet>

// What became of the writes of the application's own files (the settings, the session). A file
// that could not be written is told to the user once, naming it and the system's reason, and told
// again only after a write of it has succeeded since; its writer tries again at the next change.
// The writes report from their own thread; the notice changes on the GUI thread.
class StoredFileWrites : public UnreadNotices {
    Q_OBJECT

public:
    static StoredFileWrites &shared();

    // Any thread.
    void reportFailure(const QString &path, const QString &reason);
    void reportSuccess(const QString &path);

private:
    StoredFileWrites() = default;
    void failed(const QString &path, const QString &reason);

    QSet<QString> m_failing;
};
