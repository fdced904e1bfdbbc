/*
 * Renames or copies an unreadable file to a free name beside it, and does the same for the
 * settings file when it or some of its values cannot be parsed. For the settings, the copy comes
 * before any key is removed, because the removal rewrites the file.
 */
#include "platform/KeptAside.h"

#include "platform/NoReplaceMove.h"
#include "platform/OrderedWrites.h"
#include "platform/RenameNoReplace.h"
#include "platform/Settings.h"

#include <QDateTime>
#include <QFile>
#include <QSettings>

#include <cerrno>
#include <cstring>

namespace KeptAside {

QString unreadableSuffix()
{
    return QStringLiteral(".unreadable.")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzz"));
}

std::optional<QString> keepFileAside(const QString &path, How how)
{
    const QString base = path + unreadableSuffix();
    for (int number = 1; number < 100; ++number) {
        // Files kept within the same millisecond share a base, so the names tried are base, base~2
        // and so on up to base~99.
        const QString aside = number == 1 ? base : base + QLatin1Char('~') + QString::number(number);
        bool kept = false;
        if (how == How::rename) {
            kept = renameNoReplace(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0;
            // Only a taken name leads to the next number; any other error ends the attempt, with
            // the file still under its old name.
            if (!kept && errno != EEXIST) {
                qWarning("%s could not be read, nor kept aside: %s", qPrintable(path), std::strerror(errno));
                return std::nullopt;
            }
        } else if (!QFile::exists(aside)) {
            // QFile::copy refuses an existing target, so a name taken since the check above fails
            // here and is not overwritten.
            kept = QFile::copy(path, aside);
            if (!kept) {
                qWarning("%s could not be read, nor copied aside", qPrintable(path));
                return std::nullopt;
            }
        }
        if (kept) {
            NoReplaceMove::syncParentFolder(aside);
            qWarning("%s could not be read; it was kept as %s", qPrintable(path), qPrintable(aside));
            return aside;
        }
    }
    return std::nullopt;
}

std::optional<QString> keepUnreadableSettingsAside()
{
    // The file itself, past the settings' copy in memory, once no write of it is on its way.
    OrderedWrites::waitForAll();
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(Settings::organization),
        QString::fromLatin1(Settings::application));
    QStringList undecodable;
    for (const QString &key : settings.allKeys()) {
        if (!settings.value(key).isValid())
            undecodable << key;
    }
    // Either sign is enough: a file with a format error is copied even when every key it did yield
    // decodes.
    if (settings.status() != QSettings::FormatError && undecodable.isEmpty())
        return std::nullopt;
    const std::optional<QString> aside = keepFileAside(settings.fileName(), How::copy);
    // Without a copy no key is removed, since the file would then hold the only trace of those
    // values.
    if (!aside)
        return std::nullopt;
    for (const QString &key : undecodable) {
        qWarning("The setting %s could not be decoded; it is kept only in %s", qPrintable(key), qPrintable(*aside));
        settings.remove(key);
    }
    settings.sync();
    Settings::open().sync();
    return aside;
}

} // namespace KeptAside
