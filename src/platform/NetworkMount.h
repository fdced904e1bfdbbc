#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// Network shares (SMB, AFP, NFS, FTP, WebDAV, ...) mounted by address through GIO and GVfs, and
// reached through the gvfs-fuse folder of the mount. Sign-in details travel only through GIO's
// mount operation: a password is never put into an address or a command line.
//
// GIO calls back on the GUI thread's GLib main context, which Qt's event loop runs; only the look at
// a new mount's folder runs on a worker. GUI thread only.
namespace NetworkMount {

struct Result {
    std::optional<QString> mountPath; // local folder of the mounted share
    qint64 status = 0; // GIO's error code when the mount failed; 0 otherwise
};

// A question from the backend (such as an unknown host key), its choices, and the function that
// answers it with a choice's index, or none to abort. The answer may come later.
using QuestionHandler = std::function<void(
    const QString &message, const QStringList &choices, std::function<void(std::optional<int> choice)> answer)>;

// Mounts the share at `address` (its password part is ignored) with the user name and password
// when not empty, and gives the local path of its root. A share that is already mounted counts as
// mounted. The path is given once its folder answers. Without a question handler every question is
// aborted.
QCoro::Task<Result> mount(QUrl address, QString user, QString password, QuestionHandler askQuestion = {});

// Unmounts the mount whose local path is `mountPath`; the GIO error code when that fails, else 0.
QCoro::Task<qint64> unmount(QString mountPath);

// The address GVfs mounts for `address`: "https" and "http" shares are WebDAV folders ("davs",
// "dav"); every other scheme is kept.
QUrl gvfsAddress(const QUrl &address);

// The schemes GIO can open here: with GVfs running, those whose backend is installed; without it,
// only local ones. May wait for the GVfs daemon to start on first use: call it off the GUI thread.
QStringList supportedSchemes();

} // namespace NetworkMount
