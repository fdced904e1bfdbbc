/*
 * Lays out the update settings as a column of cards and binds their controls to an
 * AutoUpdateManager. User input goes straight to the manager through the toggled, activated and
 * clicked handlers; the values come back through refresh(), which rereads the manager and runs on
 * each of four manager signals, after a change of the install switch and once at the end of the
 * constructor. refresh() uses the controls without null checks, so that first call must stay after
 * they are all built. While it sets the check boxes their signals are blocked, which stops a
 * refresh from writing back to the manager.
 */
#include "views/settings/SoftwareUpdatePage.h"

#include "app/ColorPalette.h"
#include "settings/AutoUpdateManager.h"
#include "views/settings/SettingsParts.h"
#include "views/window/SheetParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

SoftwareUpdatePage::SoftwareUpdatePage(AutoUpdateManager &updates, QWidget *parent)
    : QWidget(parent)
    , m_updates(updates)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(
        SettingsParts::sectionHeader(tr("Corvalent updates"), QStringLiteral("arrow.triangle.2.circlepath"), this));

    auto *versionCard = new SettingsCard(this);
    auto *versionRow = new QHBoxLayout;
    versionRow->setSpacing(15);
    versionRow->addWidget(SettingsParts::symbol(
        QStringLiteral("shippingbox.and.arrow.backward.fill"), 30, ColorPalette::cyan, versionCard));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    // The version and feed texts are read once, here; refresh() does not touch them, so a later
    // change in the manager would not show.
    m_version = SheetParts::label(
        tr("Corvalent %1").arg(m_updates.versionText()), TextStyle::headline, QFont::DemiBold, false, versionCard);
    m_feed = SheetParts::label(m_updates.feedDescription(), TextStyle::caption, QFont::Normal, true, versionCard);
    texts->addWidget(m_version);
    texts->addWidget(m_feed);
    versionRow->addLayout(texts, 1);
    m_checkNow = new QPushButton(tr("Check Now"), versionCard);
    m_checkNow->setAutoDefault(false);
    connect(m_checkNow, &QPushButton::clicked, this, [this] { m_updates.checkForUpdates(); });
    versionRow->addWidget(m_checkNow);
    versionCard->content()->addLayout(versionRow);
    layout->addWidget(versionCard);

    auto *automaticCard = new SettingsCard(this, 17, 0);
    automaticCard->content()->addWidget(switchRow(QStringLiteral("clock.arrow.trianglehead.counterclockwise.rotate.90"),
        ColorPalette::blue, tr("Automatically check for updates"),
        tr("Corvalent checks securely in the background and notifies you when a release is available."),
        m_automaticChecks));
    auto *divider = new QHBoxLayout;
    divider->setContentsMargins(45, 0, 0, 0);
    divider->addWidget(SheetParts::divider(automaticCard));
    automaticCard->content()->addLayout(divider);
    // The row itself is kept, besides its check box, so that refresh() can disable symbol, texts
    // and switch together.
    m_automaticInstallRow = switchRow(QStringLiteral("arrow.down.app.fill"), ColorPalette::green,
        tr("Download and install automatically"),
        tr("Install verified updates quietly when possible, then finish during relaunch."), m_automaticInstall);
    automaticCard->content()->addWidget(m_automaticInstallRow);
    // These connections have to come after both switchRow() calls, which create the check boxes;
    // until then the two pointers are null.
    connect(m_automaticChecks, &QCheckBox::toggled, this,
        [this](bool on) { m_updates.setAutomaticallyChecksForUpdates(on); });
    // None of the manager signals connected below is specific to this setting, so the handler
    // refreshes by itself. If the manager keeps another value than the one asked for, the switch
    // goes back to the manager's value.
    connect(m_automaticInstall, &QCheckBox::toggled, this, [this](bool on) {
        m_updates.setAutomaticallyDownloadsUpdates(on);
        refresh();
    });
    layout->addWidget(automaticCard);

    auto *frequencyCard = new SettingsCard(this);
    auto *frequencyRow = new QHBoxLayout;
    frequencyRow->setSpacing(12);
    auto *calendar
        = SettingsParts::symbol(QStringLiteral("calendar.badge.clock"), 22, ColorPalette::purple, frequencyCard);
    calendar->setFixedWidth(30);
    frequencyRow->addWidget(calendar);
    auto *frequencyTexts = new QVBoxLayout;
    frequencyTexts->setSpacing(3);
    frequencyTexts->addWidget(
        SheetParts::label(tr("Check frequency"), TextStyle::callout, QFont::DemiBold, false, frequencyCard));
    m_lastChecked = SheetParts::label({}, TextStyle::caption, QFont::Normal, true, frequencyCard);
    frequencyTexts->addWidget(m_lastChecked);
    frequencyRow->addLayout(frequencyTexts, 1);
    m_frequency = new QComboBox(frequencyCard);
    m_frequency->setAccessibleName(tr("Check frequency"));
    // Each item carries its interval in seconds as data. refresh() looks items up by that value,
    // so the data must stay the very elements of `frequencies`, the only values nearestFrequency()
    // returns.
    m_frequency->addItem(tr("Daily"), frequencies[0]);
    m_frequency->addItem(tr("Weekly"), frequencies[1]);
    m_frequency->addItem(tr("Monthly"), frequencies[2]);
    m_frequency->setFixedWidth(120);
    // activated is sent only when the user picks an item, not when refresh() calls
    // setCurrentIndex(). With currentIndexChanged, an interval that merely rounds to an item would
    // be overwritten in the manager by the mere display of the page.
    connect(m_frequency, &QComboBox::activated, this,
        [this](int index) { m_updates.setUpdateCheckInterval(m_frequency->itemData(index).toDouble()); });
    frequencyRow->addWidget(m_frequency);
    frequencyCard->content()->addLayout(frequencyRow);
    layout->addWidget(frequencyCard);

    auto *verificationCard = new SettingsCard(this);
    auto *verificationRow = new QHBoxLayout;
    verificationRow->setSpacing(12);
    verificationRow->addWidget(
        SettingsParts::symbol(QStringLiteral("checkmark.shield.fill"), 18, ColorPalette::green, verificationCard), 0,
        Qt::AlignTop);
    verificationRow->addWidget(SettingsParts::note(tr("Corvalent checks for new releases over HTTPS with certificate "
                                                      "checks and only tells you when one is available: nothing is "
                                                      "downloaded or installed, and no system information is sent "
                                                      "with update checks."),
                                   verificationCard),
        1);
    verificationCard->content()->addLayout(verificationRow);
    layout->addWidget(verificationCard);

    connect(&m_updates, &AutoUpdateManager::canCheckForUpdatesChanged, this, &SoftwareUpdatePage::refresh);
    connect(&m_updates, &AutoUpdateManager::automaticallyChecksForUpdatesChanged, this, &SoftwareUpdatePage::refresh);
    connect(&m_updates, &AutoUpdateManager::updateCheckIntervalChanged, this, &SoftwareUpdatePage::refresh);
    connect(&m_updates, &AutoUpdateManager::lastUpdateCheckDateChanged, this, &SoftwareUpdatePage::refresh);
    refresh();
}

// Builds one symbol, text and switch row and hands the new check box back through `toggle`, a
// reference to the caller's member pointer. The returned row still has to be put in a layout; its
// own parts are children of it, so enabling or disabling the row covers them all.
QWidget *SoftwareUpdatePage::switchRow(
    const QString &symbol, const QColor &color, const QString &title, const QString &detail, QCheckBox *&toggle)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 3, 0, 3);
    layout->setSpacing(13);
    auto *icon = SettingsParts::symbol(symbol, 22, color, row);
    icon->setFixedWidth(30);
    layout->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(SheetParts::label(title, TextStyle::callout, QFont::DemiBold, false, row));
    texts->addWidget(SettingsParts::note(detail, row));
    layout->addLayout(texts, 1);
    toggle = SettingsParts::toggle(title, row);
    layout->addWidget(toggle);
    return row;
}

double SoftwareUpdatePage::nearestFrequency(double interval)
{
    const double daily = frequencies[0];
    const double weekly = frequencies[1];
    const double monthly = frequencies[2];
    // Two rounds: the nearer of daily and weekly first, then that one against monthly. For 1000000
    // weekly wins with 395200 against 913600, then stays ahead of monthly at 1629800. The
    // comparisons are strict so that ties keep the shorter: 345600 is 259200 from both daily and
    // weekly and gives daily.
    const double shorter = std::abs(weekly - interval) < std::abs(daily - interval) ? weekly : daily;
    return std::abs(interval - monthly) < std::abs(shorter - interval) ? monthly : shorter;
}

void SoftwareUpdatePage::refresh()
{
    m_checkNow->setEnabled(m_updates.canCheckForUpdates());
    {
        // Without the blocker setChecked() would emit toggled, and the handler would send the
        // value just read back to the manager as if the user had chosen it.
        const QSignalBlocker blocker(m_automaticChecks);
        m_automaticChecks->setChecked(m_updates.automaticallyChecksForUpdates());
    }
    {
        // Here the blocker also prevents recursion, since this box's toggled handler calls
        // refresh() itself.
        const QSignalBlocker blocker(m_automaticInstall);
        m_automaticInstall->setChecked(m_updates.automaticallyDownloadsUpdates());
    }
    m_automaticInstallRow->setEnabled(m_updates.allowsAutomaticUpdates());
    // The manager may hold an interval the picker does not offer; rounding it first means
    // findData() has an item to match instead of returning -1, which would leave the box blank.
    m_frequency->setCurrentIndex(m_frequency->findData(nearestFrequency(m_updates.updateCheckInterval())));
    // The frequency has an effect only on automatic checks, so the picker is usable only while
    // they are on.
    m_frequency->setEnabled(m_updates.automaticallyChecksForUpdates());
    const std::optional<QDateTime> last = m_updates.lastUpdateCheckDate();
    m_lastChecked->setText(last
            ? tr("Last checked %1").arg(locale().toString(last->toLocalTime(), QLocale::ShortFormat))
            : tr("No update check has completed yet"));
}

#include "moc_SoftwareUpdatePage.cpp"
