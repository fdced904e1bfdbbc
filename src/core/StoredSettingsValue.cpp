/*
 * Reads lists and maps from the settings by checking the stored type first. A value of the wrong
 * type is copied to a fresh key through keepAside before the reader returns an empty result, so a
 * later write to the original key does not destroy it.
 */
#include "core/StoredSettingsValue.h"

#include "platform/KeptAside.h"

namespace StoredSettingsValue {

QStringList readTextList(Settings::Handle &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return {};
    if (value.typeId() == QMetaType::QString)
        return { value.toString() };
    if (value.typeId() != QMetaType::QStringList && value.typeId() != QMetaType::QVariantList) {
        keepAside(settings, key);
        return {};
    }
    QStringList result;
    for (const QVariant &entry : value.toList()) {
        if (entry.typeId() == QMetaType::QString || entry.typeId() == QMetaType::QByteArray)
            result << entry.toString();
    }
    return result;
}

QVariantMap readMap(Settings::Handle &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return {};
    if (value.typeId() != QMetaType::QVariantMap) {
        keepAside(settings, key);
        return {};
    }
    return value.toMap();
}

QString keepAside(Settings::Handle &settings, const QString &key)
{
    QString aside = key + KeptAside::unreadableSuffix();
    // Finds a free name when the first is taken: the loop cuts the previous "~" number off before
    // adding the next, giving "~2", then "~3", not "~2~3".
    for (int n = 2; settings.contains(aside); ++n)
        aside = aside.section(QLatin1Char('~'), 0, 0) + QLatin1Char('~') + QString::number(n);
    // This is a copy; the original key keeps its value until something rewrites it.
    settings.setValue(aside, settings.value(key));
    qWarning("The setting %s could not be read; it was kept as %s", qPrintable(key), qPrintable(aside));
    return aside;
}

} // namespace StoredSettingsValue
