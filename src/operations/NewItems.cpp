/*
 * Creates folders and files at paths that must still be free, with failure reported in two forms.
 * The create functions throw AppError; the recreate functions call them and turn that exception
 * into a list of lines, empty on success.
 */
#include "operations/NewItems.h"

#include "platform/AppError.h"
#include "platform/NativeNames.h"
#include "platform/PathNames.h"
#include "platform/SidecarWrite.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

QStringList failureLine(const QUrl &url, const AppError &error)
{
    return { PathNames::lastComponent(url.path()) + QStringLiteral(": ") + error.message() };
}

} // namespace

void createFolder(const QUrl &folder)
{
    // mkdir itself fails when anything is at the path, a dangling link included, so no separate
    // check, with a gap before the creation, is needed.
    if (::mkdir(NativeNames::encode(folder.toLocalFile()).constData(), 0777) != 0)
        throw AppError(systemErrorText(errno));
}

void createFile(const QUrl &file, const QByteArray &bytes)
{
    SidecarWrite::createNew(file.toLocalFile(), QStringLiteral("new"), bytes);
}

QStringList recreateFolder(const QUrl &folder)
{
    try {
        createFolder(folder);
        return {};
    } catch (const AppError &error) {
        return failureLine(folder, error);
    }
}

QStringList recreateFile(const QUrl &file, const QByteArray &bytes)
{
    try {
        createFile(file, bytes);
        return {};
    } catch (const AppError &error) {
        return failureLine(file, error);
    }
}
