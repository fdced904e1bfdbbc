/*
 * Checks the about box from its data up to its window. The `AboutInfo` tests feed tables of good
 * and bad values to the functions that build the version line, the site link and the telephone
 * link. The view tests build a `CorvalentAboutView` from a fixed record and read its child widgets
 * by object name, in two languages and while the copy button changes its label and back. The last
 * test follows one controller through show, show again, close and show.
 */
#include "app/AboutInfo.h"
#include "app/CorvalentAboutView.h"
#include "app/CorvalentAboutWindowController.h"
#include "app/LanguageManager.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A record with every field filled and valid, so the view builds all its rows; a test that needs a
// gap blanks or spoils single fields. The values are given by position, so they must stay in the
// order in which `AboutInfo` declares its members.
AboutInfo sampleInfo()
{
    return AboutInfo { QStringLiteral("1.4"), QStringLiteral("27"),
        QStringLiteral("https://corvalent.example.org/about"), QStringLiteral("+60 3-1234 5678"),
        QStringLiteral("2026"), QStringLiteral("Example Maker") };
}

// A label that does not exist gives a text such as "<missing aboutFooter>", so a renamed label
// fails the comparison with its name in the message instead of crashing on a null pointer.
QString textOf(const QWidget &view, const char *name)
{
    const auto *label = view.findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
}

// Picked by object name, since the application may have other top-level widgets. Counting them
// shows a second about window even when the controller no longer points to it.
QList<QWidget *> aboutWindows()
{
    QList<QWidget *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("corvalent-about-window"))
            windows << widget;
    }
    return windows;
}

} // namespace

TEST(AboutInfo, VersionLineFromShortVersionAndBuildNumber)
{
    const std::optional<QString> none;
    // The build number goes in brackets only when it differs from the short version: 1.4 with 27
    // gives "Version 1.4 (27)", while 1.4 with 1.4 gives just "Version 1.4". A build number alone
    // takes the version's place, and with neither a fixed fallback is shown.
    const struct {
        std::optional<QString> shortVersion;
        std::optional<QString> build;
        const char *expected;
    } cases[] = {
        { QStringLiteral("1.4"), QStringLiteral("27"), "Version 1.4 (27)" },
        { QStringLiteral("1.4"), QStringLiteral("1.4"), "Version 1.4" },
        { QStringLiteral("1.4"), none, "Version 1.4" },
        { none, QStringLiteral("27"), "Version 27" },
        { none, none, "Version 0.2" },
    };
    for (const auto &c : cases) {
        AboutInfo info;
        info.shortVersion = c.shortVersion;
        info.buildNumber = c.build;
        EXPECT_EQ(info.versionLine(), QLatin1String(c.expected));
    }
    // The build's own settings give the project version and build number.
    EXPECT_EQ(AboutInfo::fromBuild().versionLine(), QStringLiteral("Version 1.4 (27)"));
}

TEST(AboutInfo, OnlyValidLinksAreOffered)
{
    const struct {
        const char *site;
        bool valid;
        const char *domain;
    } sites[] = {
        { "https://corvalent.example.org/x", true, "corvalent.example.org" },
        { "http://corvalent.example.org", false, "" },
        { "javascript:alert(1)", false, "" },
        { "https://", false, "" },
        { "", false, "" },
    };
    for (const auto &c : sites) {
        AboutInfo info;
        info.makerSite = QString::fromLatin1(c.site);
        EXPECT_EQ(info.siteLink().has_value(), c.valid) << c.site;
        EXPECT_EQ(info.siteDomain(), QLatin1String(c.domain)) << c.site;
    }
    // Only digits survive, with a plus kept when it comes first: "1+2" becomes "12". A lone "+"
    // has no digit to dial, so it gives an empty string, not "+".
    const struct {
        const char *phone;
        const char *digits;
    } phones[] = { { "+60 3-1234 5678", "+60312345678" }, { "(03) 1234 5678", "0312345678" }, { "1+2", "12" },
        { "+", "" }, { "", "" } };
    for (const auto &c : phones) {
        AboutInfo info;
        info.makerPhone = QString::fromLatin1(c.phone);
        EXPECT_EQ(info.phoneDigits(), QLatin1String(c.digits)) << c.phone;
        // The first character of an empty C string is its terminating zero, so a link is expected
        // exactly when digits are left.
        EXPECT_EQ(info.phoneLink().has_value(), *c.digits != 0) << c.phone;
    }
    // The build's defaults name no real person: no telephone, a neutral holder.
    const AboutInfo build = AboutInfo::fromBuild();
    EXPECT_TRUE(build.makerPhone.isEmpty());
    EXPECT_FALSE(build.copyrightHolder.isEmpty());
}

TEST(CorvalentAboutView, WordingFollowsTheLanguageSettingAtOnce)
{
    LanguageManager languages;
    // Set before the view exists, so this half checks the wording at construction; the loop at the
    // end checks the change on a living view.
    languages.setLanguage(AppLanguage::Ms);
    CorvalentAboutView view(languages, {}, sampleInfo());
    EXPECT_EQ(textOf(view, "aboutTagline"), QStringLiteral("Pengurus fail moden untuk Linux"));
    EXPECT_TRUE(textOf(view, "aboutDescription").startsWith(QStringLiteral("Direka untuk pengurusan fail")));
    // Every chip names its title label alike, so the search goes through the chip first; from the
    // view it could find another chip's title.
    EXPECT_EQ(view.findChild<QWidget *>(QStringLiteral("aboutChip5"))
                  ->findChild<QLabel *>(QStringLiteral("chipTitle"))
                  ->text(),
        QStringLiteral("Rangkaian"));
    EXPECT_EQ(view.findChild<QWidget *>(QStringLiteral("aboutChip6"))
                  ->findChild<QLabel *>(QStringLiteral("chipTitle"))
                  ->text(),
        QStringLiteral("Tema"));
    // This title keeps its English wording in Malay too, as does the version line checked below.
    EXPECT_EQ(view.findChild<QWidget *>(QStringLiteral("aboutChip1"))
                  ->findChild<QLabel *>(QStringLiteral("chipTitle"))
                  ->text(),
        QStringLiteral("Dual Pane"));
    EXPECT_EQ(textOf(view, "aboutSiteTitle"), QStringLiteral("Laman web rasmi"));
    EXPECT_EQ(textOf(view, "aboutSiteDomain"), QStringLiteral("corvalent.example.org"));
    EXPECT_EQ(textOf(view, "aboutPhoneDetail"), QStringLiteral("Hubungi pembangun"));
    EXPECT_EQ(textOf(view, "aboutFooter"), QStringLiteral("© 2026 Example Maker. Hak cipta terpelihara."));
    EXPECT_EQ(view.findChild<QToolButton *>(QStringLiteral("aboutCopyButton"))->text(), QStringLiteral("Salin"));
    EXPECT_EQ(view.findChild<QToolButton *>(QStringLiteral("aboutCloseButton"))->toolTip(), QStringLiteral("Tutup"));
    EXPECT_EQ(textOf(view, "aboutVersion"), QStringLiteral("Version 1.4 (27)"));

    // The view is not rebuilt between the languages, so its labels must change in place. `System`
    // is expected to give the English wording here.
    for (AppLanguage english : { AppLanguage::En, AppLanguage::System }) {
        languages.setLanguage(english);
        EXPECT_EQ(textOf(view, "aboutTagline"), QStringLiteral("A modern file manager for Linux"));
        EXPECT_EQ(textOf(view, "aboutSiteTitle"), QStringLiteral("Official website"));
        EXPECT_EQ(textOf(view, "aboutFooter"), QStringLiteral("© 2026 Example Maker. All rights reserved."));
        EXPECT_EQ(view.findChild<QToolButton *>(QStringLiteral("aboutCopyButton"))->text(), QStringLiteral("Copy"));
    }
}

TEST(CorvalentAboutView, WithoutAValidSiteOrPhoneTheirRowsAreLeftOut)
{
    LanguageManager languages;
    AboutInfo info = sampleInfo();
    // Well formed but not https, so the row must go because the link is refused, not because the
    // text is empty.
    info.makerSite = QStringLiteral("http://insecure.example.org");
    info.makerPhone.clear();
    CorvalentAboutView view(languages, {}, info);
    // A null result means the row was never built; a row that was merely hidden would still be
    // found. The copy button belongs to the telephone row and goes with it.
    EXPECT_EQ(view.findChild<QWidget *>(QStringLiteral("aboutSiteRow")), nullptr);
    EXPECT_EQ(view.findChild<QWidget *>(QStringLiteral("aboutPhoneRow")), nullptr);
    EXPECT_EQ(view.findChild<QToolButton *>(QStringLiteral("aboutCopyButton")), nullptr);
}

TEST(CorvalentAboutView, CopyPutsTheDigitsOnTheClipboardAndEveryPressSchedulesItsOwnReset)
{
    LanguageManager languages;
    CorvalentAboutView view(languages, {}, sampleInfo());
    // In milliseconds. The presses come at about 0 and 200, so their resets are due at about 300
    // and 500, far enough apart to tell which one changed the label back.
    constexpr int duration = 300;
    view.setCopiedLabelDurationForTesting(duration);
    auto *copy = view.findChild<QToolButton *>(QStringLiteral("aboutCopyButton"));
    ASSERT_NE(copy, nullptr);

    QElapsedTimer clock;
    // Started before the press, so the measured time cannot come out shorter than the label's real
    // duration.
    clock.start();
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("+60312345678"));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasHtml());
    EXPECT_EQ(copy->text(), QStringLiteral("Copied"));
    // A second press two thirds of the way through does not postpone the first reset.
    qint64 secondPress = -1;
    QTimer::singleShot(duration * 2 / 3, &view, [&] {
        secondPress = clock.elapsed();
        copy->click();
    });
    // The first condition makes sure that the second press has really happened before the label is
    // judged; a late timer could otherwise let the wait end without it.
    ASSERT_TRUE(waitUntil([&] { return secondPress >= 0 && copy->text() == QLatin1String("Copy"); }));
    const qint64 revertedAt = clock.elapsed();
    EXPECT_GE(revertedAt, duration);
    // Had the second press restarted the countdown, the label would have changed back no sooner
    // than a full duration after it, at about 500 instead of 300.
    EXPECT_LT(revertedAt, secondPress + duration);
    EXPECT_FALSE(view.copiedPhone());
}

TEST(CorvalentAboutView, CopyConfirmationLastsOneAndAHalfSeconds)
{
    LanguageManager languages;
    CorvalentAboutView view(languages, {}, sampleInfo());
    auto *copy = view.findChild<QToolButton *>(QStringLiteral("aboutCopyButton"));
    QElapsedTimer clock;
    clock.start();
    copy->click();
    // This view keeps its built-in duration. The wait may run well past it, so a label that
    // changes back late fails on the measured time below and not on the timeout.
    ASSERT_TRUE(waitUntil([&] { return copy->text() == QLatin1String("Copy"); }, 5000));
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_LT(clock.elapsed(), 2500);
}

TEST(CorvalentAboutWindowController, KeepsOneWindowAndBuildsAFreshOneAfterClosing)
{
    LanguageManager languages;
    CorvalentAboutWindowController controller(languages);
    controller.show();
    // A `QPointer` turns null when the view is deleted, which is how the test notices below that
    // closing destroys the window and does not just hide it.
    QPointer<CorvalentAboutView> first = controller.window();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->size(), QSize(580, 650));
    EXPECT_EQ(first->minimumSize(), QSize(520, 600));

    controller.show();
    // The same pointer shows that the controller reused its window, and the count shows that no
    // second one was left beside it.
    EXPECT_EQ(controller.window(), first);
    EXPECT_EQ(aboutWindows().size(), 1);

    // The close button closes the window; the next show builds a new one.
    first->findChild<QToolButton *>(QStringLiteral("aboutCloseButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return first.isNull(); }));
    EXPECT_EQ(controller.window(), nullptr);
    controller.show();
    ASSERT_NE(controller.window(), nullptr);
    EXPECT_EQ(aboutWindows().size(), 1);
    // The new window starts at the default size again.
    EXPECT_EQ(controller.window()->size(), QSize(580, 650));
    controller.closeWindow();
}
