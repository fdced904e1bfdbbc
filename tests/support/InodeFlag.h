#pragma once

#include <QString>

// An inode flag that root alone may set (FS_APPEND_FL, FS_IMMUTABLE_FL from <linux/fs.h>), as
// chattr sets it, for as long as the object lives: an append-only folder whose entries cannot
// go, an immutable file that cannot go. Taken off again so the test's temporary folder can go.
// `isSet` is false, with the test failed, when the file system refused it.
class InodeFlag {
public:
    InodeFlag(QString path, int flag);
    ~InodeFlag();
    InodeFlag(const InodeFlag &) = delete;
    InodeFlag &operator=(const InodeFlag &) = delete;
    bool isSet() const { return m_set; }

private:
    QString m_path;
    int m_flag;
    bool m_set = false;
};
