/*
 * Turns the build's constants into the version text and links for display. fromBuild copies them
 * into a record, and the other methods work their results out from its fields on each call,
 * changing nothing. A site or phone number that gives no link yields nullopt or an empty string,
 * which callers must check for.
 */
#include "app/AboutInfo.h"

#include "BuildInfo.h"

namespace {

std::optional<QString> nonEmpty(const char *text)
{
    // A null pointer also converts to an empty string, so it ends as nullopt too.
    const QString value = QString::fromUtf8(text);
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

} // namespace

AboutInfo AboutInfo::fromBuild()
{
    return AboutInfo { nonEmpty(BuildInfo::version), nonEmpty(BuildInfo::buildNumber),
        QString::fromUtf8(BuildInfo::makerSite), QString::fromUtf8(BuildInfo::makerPhone),
        QString::fromUtf8(BuildInfo::copyrightYear), QString::fromUtf8(BuildInfo::copyrightHolder) };
}

QString AboutInfo::versionLine() const
{
    const QString prefix = QStringLiteral("Version ");
    if (!shortVersion)
        return prefix + buildNumber.value_or(QStringLiteral("0.2"));
    if (buildNumber && *buildNumber != *shortVersion)
        return prefix + *shortVersion + QStringLiteral(" (") + *buildNumber + QLatin1Char(')');
    return prefix + *shortVersion;
}

std::optional<QUrl> AboutInfo::siteLink() const
{
    const QUrl url(makerSite, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QString AboutInfo::siteDomain() const
{
    const auto link = siteLink();
    return link ? link->host() : QString();
}

QString AboutInfo::phoneDigits() const
{
    QString digits;
    for (const QChar c : makerPhone) {
        // isDigit also accepts other scripts' digits; the bound keeps ASCII ones. "+1 (20) 3+4"
        // gives "+12034", the later plus being dropped.
        if (c.isDigit() && c.unicode() < 128)
            digits.append(c);
        else if (c == QLatin1Char('+') && digits.isEmpty())
            digits.append(c);
    }
    return digits == QLatin1String("+") ? QString() : digits;
}

std::optional<QUrl> AboutInfo::phoneLink() const
{
    const QString digits = phoneDigits();
    if (digits.isEmpty())
        return std::nullopt;
    return QUrl(QStringLiteral("tel:") + digits);
}
