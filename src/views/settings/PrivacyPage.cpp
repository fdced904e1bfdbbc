/*
 * Lays out a section header and one card whose symbol and note tell what is stored about
 * background pictures; the text is fixed, and the page reads no settings.
 */
#include "views/settings/PrivacyPage.h"

#include "app/ColorPalette.h"
#include "views/settings/SettingsParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PrivacyPage::PrivacyPage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(
        SettingsParts::sectionHeader(tr("File access"), QStringLiteral("externaldrive.badge.checkmark"), this));

    auto *card = new SettingsCard(this);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // Top alignment keeps the symbol beside the note's first line when the text wraps; centred, it
    // would drift down as the note grows.
    row->addWidget(SettingsParts::symbol(QStringLiteral("checkmark.shield.fill"), 14, QPalette::PlaceholderText, card),
        0, Qt::AlignTop);
    row->addWidget(SettingsParts::note(tr("Background images stay on this computer. Corvalent stores only the path "
                                          "of the selected file or folder so it can restore your choice."),
                       card),
        1);
    card->content()->addLayout(row);
    layout->addWidget(card);
}

#include "moc_PrivacyPage.cpp"
