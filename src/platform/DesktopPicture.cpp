/*
 * Chooses a settings source from XDG_CURRENT_DESKTOP, extracts the wallpaper entry with the
 * matching parser and reduces it to an absolute local path. The parsers work on bytes alone;
 * currentPath does the reading and passes each result through readableFile, so a setting for a
 * deleted picture comes out as none. An unreadable configuration file becomes empty bytes, in
 * which the parsers find nothing.
 */
#include "platform/DesktopPicture.h"

#include "platform/ChildProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

constexpr int gsettingsTimeoutMs = 3000; // a hung settings daemon must not hold the picture forever
const QString gsettingsPath = QStringLiteral("/usr/bin/gsettings");

// Wallpaper settings hold either a path or a file URL.
std::optional<QString> localPath(QString text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (text.startsWith(QLatin1String("file:")))
        text = QUrl(text).toLocalFile();
    // Drops relative paths, and URLs of other schemes such as http.
    if (!text.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return text;
}

std::optional<QString> readableFile(const std::optional<QString> &path)
{
    if (!path)
        return std::nullopt;
    const QFileInfo info(*path);
    // isFile() also turns down a setting that names a folder.
    if (!info.isFile() || !info.isReadable())
        return std::nullopt;
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

std::optional<QString> gsettingsValue(const QString &key)
{
    QProcess process;
    ChildProcess::endWithApplication(process);
    process.start(gsettingsPath, { QStringLiteral("get"), QStringLiteral("org.gnome.desktop.background"), key });
    // Also false when gsettings could not be started. After a timeout, the wait that follows the
    // kill reaps the child before the QProcess is destroyed.
    if (!process.waitForFinished(gsettingsTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    // gsettings exits with an error for a key its schema lacks, which lets currentPath go on to
    // the next key.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return DesktopPicture::fromGSettingsOutput(process.readAllStandardOutput());
}

} // namespace

namespace DesktopPicture {

std::optional<QString> fromGSettingsOutput(const QByteArray &output)
{
    // gsettings prints a GVariant text: 'file:///usr/share/backgrounds/a.jpg'
    QString text = QString::fromUtf8(output).trimmed();
    // The size test keeps a lone quote from counting as both ends. The 8 characters '/a.jpg' keep
    // the 6 from index 1.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        text = text.mid(1, text.size() - 2);
    return localPath(text);
}

std::optional<QString> fromPlasmaConfig(const QByteArray &contents)
{
    bool inImageGroup = false;
    for (const QByteArray &rawLine : contents.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Only the end is compared, since the heading starts with groups that vary, such as
            // [Containments][1]. Any other heading ends the group.
            inImageGroup = line.endsWith(QLatin1String("[Wallpaper][org.kde.image][General]"));
            continue;
        }
        if (inImageGroup && line.startsWith(QLatin1String("Image=")))
            return localPath(line.mid(6));
    }
    return std::nullopt;
}

std::optional<QString> fromXfceChannel(const QByteArray &contents)
{
    QXmlStreamReader xml(contents);
    // Damaged or empty XML puts the reader in its error state, which ends the loop with no
    // picture.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("property"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        // The first such property in document order decides, even when its value is no usable
        // path.
        if (attributes.value(QLatin1String("name")) == QLatin1String("last-image"))
            return localPath(attributes.value(QLatin1String("value")).toString());
    }
    return std::nullopt;
}

std::optional<QString> currentPath(bool darkScheme)
{
    // The variable may list several names, such as ubuntu:GNOME, hence the contains() tests.
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (desktop.contains(QLatin1String("KDE")))
        return readableFile(
            fromPlasmaConfig(readFile(config + QStringLiteral("/plasma-org.kde.plasma.desktop-appletsrc"))));
    if (desktop.contains(QLatin1String("XFCE"))) {
        return readableFile(
            fromXfceChannel(readFile(config + QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml/xfce4-desktop.xml"))));
    }
    if (!QFileInfo(gsettingsPath).isExecutable())
        return std::nullopt;
    // A dark picture that is unset or unreadable falls through to the ordinary one, so two hung
    // queries can take twice the timeout.
    if (darkScheme) {
        if (std::optional<QString> dark = readableFile(gsettingsValue(QStringLiteral("picture-uri-dark"))))
            return dark;
    }
    return readableFile(gsettingsValue(QStringLiteral("picture-uri")));
}

} // namespace DesktopPicture
