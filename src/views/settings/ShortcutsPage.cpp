/*
 * Builds the shortcut settings page from a header, a card of rows and a note, and keeps its
 * recorder buttons in step with the KeyboardShortcutManager. The recorders and the reset button
 * only call the manager; its assignmentsChanged signal then leads to refresh(), which writes the
 * keys back into the buttons. The page keeps no copy of the assignments. makeRows() must run
 * before the first refresh(), as it fills m_recorders, the map that refresh() walks.
 */
#include "views/settings/ShortcutsPage.h"

#include "app/ColorPalette.h"
#include "app/ReadableColors.h"
#include "app/Symbols.h"
#include "settings/KeyboardShortcutManager.h"
#include "views/settings/SettingsParts.h"
#include "views/settings/ShortcutRecorderButton.h"
#include "views/window/SheetParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The action's symbol on a rounded square of its colour.
class SymbolTile : public QWidget {
public:
    SymbolTile(const QString &symbol, const QColor &color, QWidget *parent)
        : QWidget(parent)
        , m_symbol(symbol)
        , m_color(color)
    {
        setFixedSize(28, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 7, 7);
        // Only the fill is faded, to 11 % opacity. The ink starts from the unfaded m_color and is
        // worked out against this fill laid over the surface, in each paint, so a changed palette
        // takes effect at the next repaint.
        QColor fill = m_color;
        fill.setAlphaF(0.11f);
        painter.fillPath(shape, fill);
        // The symbol reads on the tile, over the card, in the theme in force.
        const QColor ink = ReadableColors::on(m_color,
            ReadableColors::laidOver(fill, ReadableColors::worstSurface(palette())), ReadableColors::symbolContrast);
        // The 16-pixel symbol is centred by (28 - 16) / 2 = 6, so the tile's fixed size and these
        // numbers have to change together.
        painter.drawPixmap(6, 6, Symbols::pixmap(m_symbol, 16, ink, devicePixelRatioF()));
    }

private:
    QString m_symbol;
    QColor m_color;
};

} // namespace

ShortcutsPage::ShortcutsPage(KeyboardShortcutManager &shortcuts, QWidget *parent)
    : QWidget(parent)
    , m_shortcuts(shortcuts)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(makeHeader());
    layout->addWidget(makeRows());
    layout->addWidget(makeNote());
    connect(&m_shortcuts, &KeyboardShortcutManager::assignmentsChanged, this, &ShortcutsPage::refresh);
    refresh();
}

QWidget *ShortcutsPage::makeHeader()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SettingsParts::sectionHeader(
        tr("Keyboard shortcut assignments"), QStringLiteral("keyboard.badge.ellipsis"), row));
    layout->addStretch(1);
    m_reset = new QPushButton(tr("Reset Defaults"), row);
    m_reset->setFlat(true);
    // Inside a dialog an auto-default button can be pressed by Enter; turning that off keeps Enter
    // from resetting the shortcuts.
    m_reset->setAutoDefault(false);
    connect(m_reset, &QPushButton::clicked, this, [this] { m_shortcuts.resetToDefaults(); });
    layout->addWidget(m_reset);
    return row;
}

QWidget *ShortcutsPage::makeRows()
{
    auto *card = new SettingsCard(this, 0, 0);
    // Signed, so that an empty list gives -1 and the loop is skipped. It also marks the final row,
    // which gets no divider: 3 actions give last = 2 and dividers after rows 0 and 1.
    const int last = int(ShortcutActions::allCases.size()) - 1;
    for (int index = 0; index <= last; ++index) {
        const ShortcutAction action = ShortcutActions::allCases[std::size_t(index)];
        auto *row = new QWidget(card);
        row->setMinimumHeight(54);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(15, 6, 15, 6);
        layout->setSpacing(12);
        layout->addWidget(new SymbolTile(ShortcutActions::systemImage(action), ShortcutActions::color(action), row));
        auto *labels = new QVBoxLayout;
        labels->setSpacing(2);
        labels->addWidget(
            SheetParts::label(ShortcutActions::title(action), TextStyle::callout, QFont::DemiBold, false, row));
        QLabel *detail
            = SheetParts::label(ShortcutActions::detail(action), TextStyle::caption, QFont::Normal, true, row);
        detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // one line, cut at the row's end
        labels->addWidget(detail);
        layout->addLayout(labels, 1);
        auto *recorder = new ShortcutRecorderButton(row);
        recorder->setFixedSize(132, 30);
        recorder->setAccessibleName(QStringLiteral("Shortcut for ") + ShortcutActions::rawValue(action));
        // The action is captured by value because the loop variable is gone by the time a key is
        // recorded. The recorder gets back what assign() returns; the other buttons change through
        // refresh().
        recorder->setOnRecord([this, action](const ShortcutKey &key) { return m_shortcuts.assign(key, action); });
        recorder->setOnRecordingChange([this](bool recording) { m_shortcuts.setRecordingShortcut(recording); });
        layout->addWidget(recorder);
        m_recorders.insert(action, recorder);
        card->content()->addWidget(row);
        if (index < last) {
            auto *divider = new QHBoxLayout;
            // The labels start at 15 + 28 + 12 = 55 pixels; an inset of 52 leaves the space under
            // the tile free of the line.
            divider->setContentsMargins(52, 0, 0, 0);
            divider->addWidget(SheetParts::divider(card));
            card->content()->addLayout(divider);
        }
    }
    return card;
}

QWidget *ShortcutsPage::makeNote()
{
    auto *card = new SettingsCard(this);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(
        SettingsParts::symbol(QStringLiteral("info.circle.fill"), 16, ColorPalette::blue, card), 0, Qt::AlignTop);
    row->addWidget(SettingsParts::note(tr("Click a shortcut, then press your preferred combination. Use Ctrl, Alt, "
                                          "Super, or Shift with one key; F1–F12 also work on their own. Press Esc to "
                                          "clear. Reusing a shortcut automatically clears its previous action."),
                       card),
        1);
    card->content()->addLayout(row);
    return card;
}

void ShortcutsPage::refresh()
{
    // Every recorder is rewritten, not just the one used, because an assignment can take its key
    // from another action, whose button must then change too.
    for (auto it = m_recorders.cbegin(); it != m_recorders.cend(); ++it)
        it.value()->setShortcut(m_shortcuts.shortcut(it.key()));
}

#include "moc_ShortcutsPage.cpp"
