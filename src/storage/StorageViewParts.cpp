/*
 * Builds the widgets that the storage tools' panes are put together from. The free functions make
 * ready pieces and hand back pointers whose lifetime is left to their Qt parents, while the
 * classes either arrange labels in a layout or paint themselves from stored values. Setters on the
 * painted classes only store the new value and ask for a repaint; shortening a text and picking a
 * fill colour happen while painting, so they follow the widget's current width and the current
 * scheme. Nothing here knows about scans or archives: callers push in finished strings and connect
 * the buttons themselves.
 */
#include "storage/StorageViewParts.h"

#include "app/AppearanceSettings.h"
#include "app/BackgroundManager.h"
#include "app/ColorPalette.h"
#include "app/Materials.h"
#include "app/PlainToolTip.h"
#include "app/ThemeManager.h"
#include "app/ThemedTints.h"
#include "platform/ByteCount.h"
#include "views/window/CorvalentBackground.h"
#include "views/window/SheetParts.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Used both when a card is built and when its symbol is swapped, so that the new picture matches
// the fixed size of its label.
constexpr int cardSymbolSize = 22;
constexpr int emptySymbolSize = 44;
} // namespace

namespace StorageViewParts {

QLabel *symbol(const QString &name, int size, const ThemedTints::SymbolColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    setSymbol(*label, name, size, color);
    // Two pixels more than the picture, so a 22 pixel symbol sits centred in a 24 pixel label. The
    // fixed size keeps the neighbours from moving when the symbol is swapped.
    label->setFixedSize(size + 2, size + 2);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Leaves the label's fixed size to symbol(), so `size` should be the one the label was made with.
void setSymbol(QLabel &label, const QString &name, int size, const ThemedTints::SymbolColor &color)
{
    ThemedTints::symbol(label, name, size, color);
}

QWidget *insetSideways(QWidget *content, int inset)
{
    // The layer takes its place under the content's present parent, and addWidget() below then
    // moves the content into the layer. The caller has to put the returned layer, not `content`,
    // into its own layout.
    auto *layer = new QWidget(content->parentWidget());
    auto *layout = new QVBoxLayout(layer);
    layout->setContentsMargins(inset, 0, inset, 0);
    layout->addWidget(content);
    return layer;
}

QString bytes(qint64 count)
{
    return ByteCount::format(std::max<qint64>(count, 0));
}

QString count(qint64 value)
{
    return QLocale().toString(value);
}

// Needs a window without a layout, as Qt does not install a second one. No segment is checked and
// the picker is connected to nothing here: both are left to the caller, who also adds the panes to
// `content` below the divider.
ToolWindowFrame toolWindowFrame(QDialog &window, const QString &title, const QString &symbolName,
    const QList<std::pair<QString, QString>> &segments, int pickerWidth)
{
    window.setWindowTitle(title);
    auto *outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    ToolWindowFrame frame;
    frame.backdrop = new ToolBackdrop(&window);
    outer->addWidget(frame.backdrop);
    frame.content = new QVBoxLayout(frame.backdrop);
    frame.content->setContentsMargins(0, 0, 0, 0);
    frame.content->setSpacing(0);

    auto *header = new QWidget(frame.backdrop);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(18, 18, 18, 18);
    row->setSpacing(14);
    row->addWidget(symbol(symbolName, 22, ColorPalette::indigo, header));
    QLabel *heading = SheetParts::label(title, TextStyle::title3, QFont::DemiBold, false, header);
    ThemedTints::text(*heading, ColorPalette::indigo);
    row->addWidget(heading);
    frame.picker = new QButtonGroup(header);
    auto *picker = new QWidget(header);
    picker->setMaximumWidth(pickerWidth);
    auto *pickerRow = new QHBoxLayout(picker);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(0);
    for (const auto &[segmentTitle, segmentSymbol] : segments) {
        // No mnemonics: "Compare & Sync" is a title, not a key.
        auto *segment = new QPushButton(QString(segmentTitle).replace(QLatin1Char('&'), QStringLiteral("&&")), picker);
        ThemedTints::symbol(*segment, segmentSymbol, QPalette::ButtonText);
        segment->setCheckable(true);
        // Push buttons in a dialog are auto-default, so Enter could otherwise switch the tool or
        // close the window.
        segment->setAutoDefault(false);
        // The id is the list's size before the button is appended, so the first segment gets 0 and
        // the second 1, and `segments[id]` is the button of that id. Appending first would shift
        // the ids by one.
        frame.picker->addButton(segment, int(frame.segments.size()));
        pickerRow->addWidget(segment);
        frame.segments << segment;
    }
    row->addWidget(picker);
    row->addStretch(1);
    frame.close = new QPushButton(QCoreApplication::translate("ToolHeader", "Close"), header);
    frame.close->setAutoDefault(false);
    // The same slot that Escape reaches in a QDialog, so both ways of closing act alike.
    QObject::connect(frame.close, &QPushButton::clicked, &window, &QDialog::reject);
    row->addWidget(frame.close);
    frame.content->addWidget(header);
    frame.content->addWidget(SheetParts::divider(frame.backdrop));
    return frame;
}

} // namespace StorageViewParts

ToolBackdrop::ToolBackdrop(QWidget *parent)
    : QWidget(parent)
    , m_background(new CorvalentBackground(
          BackgroundManager::shared(), ThemeManager::shared(), AppearanceSettings::shared(), false, this))
{
    // The background is a sibling of the content and has to stay at the bottom of the stack to be
    // painted first.
    m_background->lower();
}

void ToolBackdrop::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Sized by hand because the background is in no layout: the backdrop's layout holds the
    // content, and would place the background beside it instead of beneath it.
    m_background->setGeometry(rect());
}

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget *parent)
    : QFrame(parent)
    , m_mode(mode)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setToolTip(plainToolTip(text));
    // The size hint depends on the text, so the layout has to ask again; a repaint alone would
    // keep the old width.
    updateGeometry();
    update();
}

QSize ElidedLabel::sizeHint() const
{
    // The slack of two pixels lets the text fit unshortened at its hinted width.
    return { fontMetrics().horizontalAdvance(m_text) + 2, fontMetrics().height() };
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Room for two ellipsis characters, however long the text is, so that a long path cannot force
    // the window wider.
    return { fontMetrics().horizontalAdvance(QStringLiteral("……")), fontMetrics().height() };
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    // Taken from the foreground role, so setForegroundRole() on the label is enough to dim its
    // text.
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    // Shortened anew at each paint from the whole text, so widening the label brings the hidden
    // part back.
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(m_text, m_mode, area.width()));
}

RoundedPanel::RoundedPanel(int radius, QWidget *parent)
    : QFrame(parent)
    , m_radius(radius)
{
}

void RoundedPanel::setTint(const QColor &tint)
{
    m_tint = tint;
    update();
}

void RoundedPanel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a pixel in on each side keeps the smoothed edge inside the widget: a panel of 100 by 40
    // is filled from 0.5 to 99.5 and from 0.5 to 39.5. A radius of 0 gives plain corners.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    painter.fillPath(shape, m_tint.isValid() ? m_tint : Materials::regular(ThemeManager::shared().isDark()));
    // Called after the fill, which would otherwise cover a frame drawn by the base class.
    QFrame::paintEvent(event);
}

StorageMetricCard::StorageMetricCard(const QString &title, const QString &symbol, const QColor &color, QWidget *parent)
    : RoundedPanel(11, parent)
    , m_symbolName(symbol)
    , m_color(color)
    , m_symbol(StorageViewParts::symbol(symbol, cardSymbolSize, color, this))
    , m_value(SheetParts::label(QString(), TextStyle::headline, QFont::DemiBold, false, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(9);
    layout->addWidget(m_symbol);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(SheetParts::label(title, TextStyle::caption, QFont::Normal, true, this));
    texts->addWidget(m_value);
    layout->addLayout(texts, 1);
    setAccessibleName(title);
}

void StorageMetricCard::setValue(const QString &value)
{
    m_value->setText(value);
}

QString StorageMetricCard::value() const
{
    return m_value->text();
}

void StorageMetricCard::setSymbol(const QString &name, const QColor &color)
{
    // Repeating the same symbol and colour costs nothing, so callers may set them on every
    // refresh.
    if (m_symbolName == name && m_color == color)
        return;
    m_symbolName = name;
    m_color = color;
    StorageViewParts::setSymbol(*m_symbol, m_symbolName, cardSymbolSize, color);
}

StorageEmptyState::StorageEmptyState(
    const QString &title, const QString &symbol, const QString &description, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    // This stretch and the equal one at the end share the spare height, which centres the group
    // vertically.
    layout->addStretch(1);
    QLabel *picture = StorageViewParts::symbol(symbol, emptySymbolSize, QPalette::PlaceholderText, this);
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    QLabel *heading = SheetParts::label(title, TextStyle::title3, QFont::DemiBold, false, this);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    QLabel *detail = SheetParts::label(description, TextStyle::body, QFont::Normal, true, this);
    detail->setAlignment(Qt::AlignCenter);
    // Without wrapping, a long description would set the least width of the whole pane.
    detail->setWordWrap(true);
    layout->addWidget(detail);
    layout->addStretch(1);
}

// The button is only made and placed; what it does is connected by the owner through button().
StorageProgressState::StorageProgressState(
    const QString &title, const QString &note, const QString &buttonTitle, QWidget *parent)
    : QWidget(parent)
    , m_button(new QPushButton(buttonTitle, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(14);
    layout->addStretch(1);
    auto *busy = new QProgressBar(this);
    // An empty range turns QProgressBar into a busy indicator with no percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(220);
    layout->addWidget(busy, 0, Qt::AlignHCenter);
    QLabel *heading = SheetParts::label(title, TextStyle::headline, QFont::DemiBold, false, this);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    // An empty label would still take a line and another 14 pixels of spacing, so no label is made
    // for an empty note.
    if (!note.isEmpty()) {
        QLabel *detail = SheetParts::label(note, TextStyle::body, QFont::Normal, true, this);
        detail->setAlignment(Qt::AlignCenter);
        layout->addWidget(detail);
    }
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}
