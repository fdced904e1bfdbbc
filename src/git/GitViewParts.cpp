/*
 * Builds the small widgets and rows from which the git window's tabs are put together, and ties
 * text inputs to the model. The binding runs both ways: edits go through a setter of the model,
 * and the model's change signal brings its text back, with comparisons that stop the two from
 * triggering each other endlessly. The row builders return layouts without a parent, which the
 * caller has to place in its own. The two label classes at the end keep their source values beside
 * what is drawn.
 */
#include "git/GitViewParts.h"

#include "app/ColorPalette.h"
#include "app/ThemedTints.h"
#include "views/common/ProminentButton.h"
#include "views/window/SheetParts.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>

namespace {
constexpr int busyIndicatorWidth = 56;
constexpr int busyIndicatorHeight = 6;
constexpr int symbolLabelGap = 3;
} // namespace

namespace GitViewParts {

QPushButton *button(const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Return in a line edit
    // would then press one of them.
    button->setAutoDefault(false);
    return button;
}

QPushButton *prominentButton(const QString &title, QWidget *parent)
{
    return new ProminentButton(title, parent);
}

QPushButton *destructiveButton(const QString &title, QWidget *parent)
{
    QPushButton *destructive = button(title, parent);
    ThemedTints::text(*destructive, ColorPalette::rose);
    return destructive;
}

QLabel *symbol(const QString &name, int size, const ThemedTints::SymbolColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    ThemedTints::symbol(*label, name, size, color);
    label->setFixedSize(size, size);
    return label;
}

QFont monospacedFont(TextStyle style)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Takes only the size from the style; the family stays the system's fixed-width one.
    font.setPointSizeF(TextStyles::font(style).pointSizeF());
    return font;
}

QProgressBar *busyIndicator(QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(busyIndicatorWidth, busyIndicatorHeight);
    return bar;
}

QString commitDateText(const QDateTime &date, const QLocale &locale)
{
    // The long date names the month in full and the weekday: keep its order, drop the weekday and
    // shorten the month.
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Matches the weekday with the punctuation around it, never the day number, which has at most
    // two "d". "dddd, MMMM d, yyyy" becomes " MMMM d, yyyy", and then " MMM d, yyyy". The single
    // space put in keeps the neighbours apart where a weekday stands in the middle; at the ends
    // trimmed() removes it.
    static const QRegularExpression weekday(QStringLiteral("[,\\s]*d{4}[,.\\s]*"));
    format.replace(weekday, QStringLiteral(" "));
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    QString time = locale.timeFormat(QLocale::ShortFormat);
    // Some locales have seconds even in the short format: "HH:mm:ss" becomes "HH:mm".
    static const QRegularExpression seconds(QStringLiteral("[:.]ss?"));
    time.remove(seconds);
    return locale.toString(date.toLocalTime(), format.trimmed() + QLatin1Char(' ') + time);
}

QString twoLines(const QString &text, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // Counts how many leading characters fit, measuring the whole prefix each time because kerning
    // makes single widths not add up.
    int fitting = 0;
    while (fitting < text.size() && metrics.horizontalAdvance(text.left(fitting + 1)) <= width)
        ++fitting;
    // With "src/git/View.cpp" and ten characters fitting, the search starts at index 9 and finds
    // the slash at 7, so the cut at 8 gives "src/git/" over "View.cpp". A slash at index 0 is
    // passed over, since it would leave the first line with nothing but "/".
    const int slash = text.lastIndexOf(QLatin1Char('/'), fitting - 1);
    const int cut = slash > 0 ? slash + 1 : std::max(fitting, 1);
    return text.left(cut) + QLatin1Char('\n') + metrics.elidedText(text.mid(cut), Qt::ElideRight, width);
}

void bindText(QLineEdit *edit, GitToolsModel &model, TextGetter get, TextSetter set, ModelSignal changed)
{
    edit->setText((model.*get)());
    // textEdited fires for the user's input but not for setText(), so text coming from the model
    // is not sent back to it.
    QObject::connect(edit, &QLineEdit::textEdited, &model, [&model, set](const QString &text) { (model.*set)(text); });
    QObject::connect(&model, changed, edit, [edit, &model, get] {
        if (edit->text() != (model.*get)())
            edit->setText((model.*get)());
    });
}

void bindText(QPlainTextEdit *edit, GitToolsModel &model, TextGetter get, TextSetter set, ModelSignal changed)
{
    edit->setPlainText((model.*get)());
    // QPlainTextEdit has no signal for user edits alone: textChanged also fires on setPlainText().
    // The comparison ends that round trip, as the model already holds the text by then.
    QObject::connect(edit, &QPlainTextEdit::textChanged, &model, [edit, &model, set, get] {
        const QString text = edit->toPlainText();
        if (text != (model.*get)())
            (model.*set)(text);
    });
    QObject::connect(&model, changed, edit, [edit, &model, get] {
        // setPlainText() resets the cursor and the undo history, so it must not run for text the
        // user has just typed.
        if (edit->toPlainText() != (model.*get)())
            edit->setPlainText((model.*get)());
    });
}

EntryRow entryRow(const QString &placeholder, GitToolsModel &model, TextGetter get, TextSetter set, ModelSignal changed,
    const QString &buttonTitle, QWidget *parent)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(14, 14, 14, 0);
    auto *edit = new QLineEdit(parent);
    edit->setPlaceholderText(placeholder);
    // Fills the field with the model's current text at once, so the placeholder shows only if that
    // is empty.
    bindText(edit, model, get, set, changed);
    QPushButton *action = button(buttonTitle, parent);
    layout->addWidget(edit, 1);
    layout->addWidget(action);
    return { layout, edit, action };
}

QHBoxLayout *titleRow(
    const QString &title, const QMargins &margins, std::initializer_list<QWidget *> trailing, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(margins);
    row->addWidget(SheetParts::label(title, TextStyle::headline, QFont::DemiBold, false, parent));
    row->addStretch(1);
    for (QWidget *widget : trailing)
        row->addWidget(widget);
    return row;
}

QHBoxLayout *actionsRow(std::initializer_list<QPushButton *> buttons, int margin)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(margin, margin, margin, margin);
    for (QPushButton *button : buttons)
        row->addWidget(button);
    // The stretch takes the spare width, which keeps the buttons at their natural size on the
    // left.
    row->addStretch(1);
    return row;
}

} // namespace GitViewParts

GitSymbolLabel::GitSymbolLabel(const QString &symbol, const QColor &color, TextStyle style, QWidget *parent)
    : QWidget(parent)
    , m_symbolName(symbol)
    , m_color(color)
    , m_text(new QLabel(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(symbolLabelGap);
    const QFont font = TextStyles::font(style);
    // The symbol's square follows the font, slightly smaller than a text line: a height of 17
    // gives 15 pixels.
    const int side = QFontMetrics(font).height() - 2;
    row->addWidget(GitViewParts::symbol(symbol, side, color, this));
    // Text with markup characters is shown literally instead of being detected as rich text.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(font);
    ThemedTints::text(*m_text, color);
    row->addWidget(m_text);
}

void GitSymbolLabel::setText(const QString &text)
{
    m_text->setText(text);
}

QString GitSymbolLabel::text() const
{
    return m_text->text();
}

GitElidedLabel::GitElidedLabel(Qt::TextElideMode mode, QWidget *parent)
    : QLabel(parent)
    , m_mode(mode)
{
    setTextFormat(Qt::PlainText);
    // Ignored makes the layout disregard the width of the text. Otherwise each elision would
    // change the size hint, and with it the width the elision is based on.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void GitElidedLabel::setFullText(const QString &text)
{
    // The full text is kept apart because text() returns the shortened one; eliding from that
    // could never restore what was cut.
    m_fullText = text;
    elide();
}

QSize GitElidedLabel::minimumSizeHint() const
{
    // A width of 1 lets the label shrink below its current text, while the height stays that of
    // the line.
    return { 1, QLabel::minimumSizeHint().height() };
}

void GitElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Starts from the full text again, so a wider label regains characters it had dropped.
    elide();
}

void GitElidedLabel::elide()
{
    // Before the first layout or in a very narrow one the contents may have no width; the elision
    // then gets at least 1 pixel.
    setText(fontMetrics().elidedText(m_fullText, m_mode, std::max(contentsRect().width(), 1)));
}

#include "moc_GitViewParts.cpp"
