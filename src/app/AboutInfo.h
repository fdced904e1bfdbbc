#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// What the About window shows of the build and its maker. The defaults come from the build's
// settings (BuildInfo.h); tests pass their own.
struct AboutInfo {
    std::optional<QString> shortVersion;
    std::optional<QString> buildNumber;
    QString makerSite;
    QString makerPhone;
    QString copyrightYear;
    QString copyrightHolder;

    static AboutInfo fromBuild();

    // "Version 1.4 (27)"; "Version 1.4" when both are equal or the build is missing; the build
    // number alone without a short version; "Version 0.2" when neither is known. Not translated.
    QString versionLine() const;
    // The site as a link, only when it is an https address with a host.
    std::optional<QUrl> siteLink() const;
    QString siteDomain() const;
    // The number's digits (with a leading "+" if it has one) for the link and the clipboard; empty
    // when the setting holds no digits.
    QString phoneDigits() const;
    std::optional<QUrl> phoneLink() const;
};
