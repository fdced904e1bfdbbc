/*
 * Builds archives through a Python script, runs command-line tools and takes stock of folder trees
 * so that tests can compare them. The script receives a whole archive as one JSON request on its
 * standard input, while other tools go through runTool, which zipEntryNames builds on too. The
 * tree walkers use lstat, so a link is judged as itself and not as what it points to. SmallDisk
 * mounts a tmpfs on its own temporary folder and detaches it on destruction.
 */
#include "support/ArchiveFixtures.h"

#include "support/ScopedMount.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

const char *typeName(CraftedEntry::Type type)
{
    switch (type) {
    case CraftedEntry::Type::file:
        return "file";
    case CraftedEntry::Type::dir:
        return "dir";
    case CraftedEntry::Type::symlink:
        return "symlink";
    case CraftedEntry::Type::hardlink:
        return "hardlink";
    case CraftedEntry::Type::characterDevice:
        return "char";
    case CraftedEntry::Type::blockDevice:
        return "block";
    case CraftedEntry::Type::fifo:
        return "fifo";
    }
    return "file";
}

// JSON strings hold Unicode text only, so raw bytes such as names that are not UTF-8 travel as
// base64.
QString base64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

void craftArchive(const QString &path, const QList<CraftedEntry> &entries)
{
    QJsonArray list;
    for (const CraftedEntry &entry : entries) {
        // A double holds whole numbers exactly up to 2^53, so counts of many gigabytes arrive
        // unchanged.
        list.append(QJsonObject { { QStringLiteral("name"), base64(entry.name) },
            { QStringLiteral("type"), QLatin1String(typeName(entry.type)) },
            { QStringLiteral("data"), base64(entry.data) }, { QStringLiteral("zeros"), double(entry.zeros) },
            { QStringLiteral("target"), base64(entry.target) } });
    }
    const QByteArray request
        = QJsonDocument(QJsonObject { { QStringLiteral("path"), path }, { QStringLiteral("entries"), list } }).toJson();
    QProcess python;
    python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    python.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral(CORVALENT_CRAFT_ARCHIVE_SCRIPT) });
    python.write(request);
    // Gives the script its end of input once the queued request has been written.
    python.closeWriteChannel();
    python.waitForFinished(-1);
    // A failed ASSERT leaves only this function; the calling test carries on unless it checks for
    // the failure.
    ASSERT_EQ(python.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(python.exitCode(), 0) << "could not craft " << path.toStdString();
}

int runTool(const QString &program, const QStringList &arguments, const QString &folder, QByteArray *output)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    // A tool that asks a question reads end of file instead of waiting forever.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return -1;
    process.waitForFinished(-1);
    if (output)
        *output = process.readAllStandardOutput();
    // The exit code means nothing after a crash, so a killed tool reports -1.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QStringList zipEntryNames(const QString &archive)
{
    QByteArray output;
    if (runTool(QStringLiteral("/usr/bin/unzip"), { QStringLiteral("-Z1"), archive }, {}, &output) != 0)
        return {};
    return QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList treeManifest(const QString &folder)
{
    QStringList manifest;
    // QDir::System brings in dangling links, pipes and device nodes, which the listing would
    // otherwise omit.
    QDirIterator it(
        folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info { };
        ::lstat(QFile::encodeName(path).constData(), &info);
        QByteArray digest;
        if (S_ISREG(info.st_mode)) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) {
                QCryptographicHash hash(QCryptographicHash::Sha256);
                hash.addData(&file);
                digest = hash.result().toHex();
            }
        } else if (S_ISLNK(info.st_mode)) {
            digest = QFile::symLinkTarget(path).toUtf8();
        }
        // The octal mode includes the file type bits: a regular file with permissions 644 shows as
        // 100644. The digest stays empty for folders and special files.
        manifest.append(QStringLiteral("%1 %2 %3")
                            .arg(QDir(folder).relativeFilePath(path))
                            .arg(info.st_mode, 0, 8)
                            .arg(QString::fromLatin1(digest)));
    }
    // Directory order is unspecified, so only sorted lists can be compared.
    manifest.sort();
    return manifest;
}

bool holdsSpecialFiles(const QString &folder)
{
    QDirIterator it(
        folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        struct stat info { };
        if (::lstat(QFile::encodeName(it.next()).constData(), &info) == 0
            && (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)))
            return true;
    }
    return false;
}

SmallDisk::SmallDisk(int megabytes, int entries)
{
    // SmallDisk(8, 50) gives "size=8m,nr_inodes=50"; with entries at 0 the second option is left
    // out.
    QByteArray options = "size=" + QByteArray::number(megabytes) + "m";
    if (entries > 0)
        options += ",nr_inodes=" + QByteArray::number(entries);
    if (::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
        ADD_FAILURE() << "cannot mount a tmpfs: " << std::strerror(errno);
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    // This runs before m_folder is destroyed, so the tmpfs is detached before QTemporaryDir
    // removes the folder.
    if (m_mounted)
        detachMount(m_folder.path());
}
