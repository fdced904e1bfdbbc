#include "views/pane/FileSharing.h"

#include <QCoreApplication>
#include <QProcess>

namespace {

struct FileSharingText {
    Q_DECLARE_TR_FUNCTIONS(FileSharing)
};

} // namespace

namespace FileSharing {

std::optional<QString> emailFiles(const QStringList &paths)
{
    QStringList arguments;
    for (const QString &path : paths)
        arguments << QStringLiteral("--attach") << path;
    // Detached: the mail program may outlive the pane, and xdg-email may wait for it.
    if (!QProcess::startDetached(QStringLiteral("/usr/bin/xdg-email"), arguments))
        return FileSharingText::tr("The mail program could not be started.");
    return std::nullopt;
}

} // namespace FileSharing
