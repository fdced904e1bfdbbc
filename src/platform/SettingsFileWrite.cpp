#include "platform/SettingsFileWrite.h"

#include "platform/AppError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace SettingsFileWrite {

namespace {

    QString scratchPathFor(const QString &path)
    {
        const QFileInfo info(path);
        return info.absolutePath() + QLatin1Char('/')
            + QFile::decodeName(SidecarWrite::hiddenName(QFile::encodeName(info.fileName()), ".corvalent-settings"));
    }

    // The file's bytes as QSettings writes them, or none when they did not reach the scratch copy whole.
    std::optional<QByteArray> writtenByQSettings(const QString &scratch, const QMap<QString, QVariant> &values)
    {
        QFile::remove(scratch);
        bool synced = false;
        {
            QSettings file(scratch, QSettings::IniFormat);
            file.clear();
            for (auto entry = values.cbegin(); entry != values.cend(); ++entry)
                file.setValue(entry.key(), entry.value());
            file.sync();
            synced = file.status() == QSettings::NoError;
        }
        QFile written(scratch);
        std::optional<QByteArray> contents;
        if (!written.exists())
            contents = QByteArray();
        else if (written.open(QIODevice::ReadOnly))
            contents = written.readAll();
        if (written.error() != QFileDevice::NoError)
            contents.reset();
        written.close();
        QFile::remove(scratch);
        if (!synced || !contents || !holdsEveryKey(*contents, values.size()))
            return std::nullopt;
        return contents;
    }

} // namespace

std::optional<SidecarWrite::FileVersion> replace(const QString &path, const QMap<QString, QVariant> &values)
{
    const QByteArray native = QFile::encodeName(path);
    if (::access(native.constData(), F_OK) == 0 && ::access(native.constData(), W_OK) != 0)
        return std::nullopt;
    // QSettings makes the folder of its own file, not of a file named to it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const std::optional<QByteArray> contents = writtenByQSettings(scratchPathFor(path), values);
    if (!contents)
        return std::nullopt;
    try {
        // The app's own file, rewritten at every change: its sidecar goes unrecorded, as a killed
        // write loses no user's data and the record would cost two more syncs a write.
        return SidecarWrite::replaceContents(
            path, QStringLiteral("settings"), *contents, std::nullopt, SidecarWrite::SidecarRecord::unrecorded);
    } catch (const AppError &) {
        return std::nullopt;
    }
}

QString failureReason(const QString &path, const QMap<QString, QVariant> &values)
{
    QFile file(path);
    qint64 size = 0;
    if (file.exists()) {
        if (!file.open(QIODevice::ReadWrite))
            return file.errorString();
        size = file.size();
    }
    // At least as large as the file that was to be written: its text is not known once QSettings
    // failed, but its keys and values are most of it.
    qint64 valueBytes = 0;
    for (auto entry = values.cbegin(); entry != values.cend(); ++entry)
        valueBytes += entry.key().size() + entry.value().toByteArray().size() + 2;
    QTemporaryFile probe(path + QStringLiteral(".XXXXXX"));
    if (!probe.open())
        return probe.errorString();
    const QByteArray block(4096, '\n');
    for (qint64 written = 0; written < std::max(size, valueBytes) + block.size(); written += block.size()) {
        if (::write(probe.handle(), block.constData(), size_t(block.size())) != block.size())
            return systemErrorText(errno == 0 ? ENOSPC : errno);
    }
    if (::fsync(probe.handle()) != 0)
        return systemErrorText(errno);
    return QCoreApplication::translate("Settings", "the reason is not known");
}

bool holdsEveryKey(const QByteArray &contents, qsizetype keys)
{
    if (contents.isEmpty())
        return keys == 0;
    if (!contents.endsWith('\n'))
        return false;
    qsizetype keyLines = 0;
    qsizetype start = 0;
    while (start < contents.size()) {
        const qsizetype end = contents.indexOf('\n', start);
        if (end > start && contents.at(start) != '[')
            ++keyLines;
        start = end + 1;
    }
    return keyLines == keys;
}

} // namespace SettingsFileWrite
