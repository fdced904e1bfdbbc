#pragma once

#include <QString>
#include <QTemporaryDir>

// A tmpfs of the test's own (tests run as root) whose top holds a file named like its trash
// folder: no trash can be made there, so items on it go to the home trash by copy.
class TrashlessMount {
public:
    TrashlessMount();
    ~TrashlessMount();
    TrashlessMount(const TrashlessMount &) = delete;
    TrashlessMount &operator=(const TrashlessMount &) = delete;
    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
};
