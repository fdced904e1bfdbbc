/*
 * Builds the language choice as a row of checkable buttons, one per entry of
 * AppLanguages::allCases, with a notice card below. A click travels through the button group to
 * the language manager, and the manager's languageChanged signal brings the checked button back in
 * line through refresh(). The manager holds the language; the page keeps no copy of it.
 */
#include "views/settings/LanguagePage.h"

#include "app/ColorPalette.h"
#include "views/settings/SettingsParts.h"
#include "views/window/SheetParts.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

LanguagePage::LanguagePage(LanguageManager &language, QWidget *parent)
    : QWidget(parent)
    , m_language(language)
    , m_segments(new QButtonGroup(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(
        SettingsParts::sectionHeader(tr("Application language"), QStringLiteral("character.bubble.fill"), this));

    auto *card = new SettingsCard(this);
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    for (AppLanguage each : AppLanguages::allCases) {
        auto *segment = new QPushButton(AppLanguages::pickerTitle(each), card);
        segment->setCheckable(true);
        // Inside a dialog push buttons are auto-default, so a focused segment would otherwise take
        // Enter from the dialog's default button.
        segment->setAutoDefault(false);
        segment->setAccessibleDescription(tr("Language"));
        m_segments->addButton(segment, int(each));
        segments->addWidget(segment, 1);
    }
    card->content()->addLayout(segments);
    layout->addWidget(card);
    // The id given to addButton() is the enumerator's value and is used here as an index, so a
    // language of value 1 has to be the second entry of allCases.
    connect(m_segments, &QButtonGroup::idClicked, this,
        [this](int id) { m_language.setLanguage(AppLanguages::allCases[std::size_t(id)]); });

    m_notice = new SettingsCard(this);
    auto *notice = new QHBoxLayout;
    notice->setSpacing(13);
    notice->addWidget(
        SettingsParts::symbol(QStringLiteral("arrow.clockwise.circle.fill"), 22, ColorPalette::amber, m_notice), 0,
        Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(SheetParts::label(
        tr("Restart required for complete translation"), TextStyle::headline, QFont::DemiBold, false, m_notice));
    texts->addWidget(SettingsParts::note(tr("Window content changes immediately. The menu bar and system dialogs "
                                            "finish switching language after Corvalent restarts."),
        m_notice));
    notice->addLayout(texts, 1);
    m_notice->content()->addLayout(notice);
    layout->addWidget(m_notice);

    connect(&m_language, &LanguageManager::languageChanged, this, &LanguagePage::refresh);
    refresh();
}

QAbstractButton *LanguagePage::segment(AppLanguage language) const
{
    return m_segments->button(int(language));
}

void LanguagePage::refresh()
{
    // Checking a button from code emits no idClicked, so this cannot loop back into setLanguage().
    // The group is exclusive and unchecks the former segment itself. A language without a button
    // would give null here.
    segment(m_language.language())->setChecked(true);
}

#include "moc_LanguagePage.cpp"
