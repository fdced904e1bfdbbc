#pragma once

#include "app/ThemedTints.h"
#include "git/GitToolsModel.h"
#include "views/window/TextStyle.h"

#include <QLabel>
#include <QLineEdit>
#include <QMargins>
#include <QPlainTextEdit>
#include <QWidget>

#include <initializer_list>

class QAbstractButton;
class QDateTime;
class QHBoxLayout;
class QLocale;
class QProgressBar;
class QPushButton;

// The pieces the git window's tabs share: buttons in the design's styles, symbols, the secondary
// text colour, the busy indicator, and the two-way bindings of text inputs to the model's texts.
namespace GitViewParts {

QPushButton *button(const QString &title, QWidget *parent);
// Filled with the accent colour (ProminentButton).
QPushButton *prominentButton(const QString &title, QWidget *parent);
// A button whose action destroys something: its title in rose.
QPushButton *destructiveButton(const QString &title, QWidget *parent);
// A symbol drawn again on a theme switch.
QLabel *symbol(const QString &name, int size, const ThemedTints::SymbolColor &color, QWidget *parent);
QFont monospacedFont(TextStyle style);
// A small indeterminate progress bar.
QProgressBar *busyIndicator(QWidget *parent);
// The locale's date with an abbreviated month, and its short time: no weekday, no seconds.
QString commitDateText(const QDateTime &date, const QLocale &locale);
// `text` broken over at most two lines of `width` pixels (at the last "/" that fits, else at the
// last character that fits), the second line elided at its end.
QString twoLines(const QString &text, const QFontMetrics &metrics, int width);

using TextGetter = const QString &(GitToolsModel::*)() const;
using TextSetter = void (GitToolsModel::*)(const QString &);
using ModelSignal = void (GitToolsModel::*)();

// What the user types goes to the model at once; the model's text replaces the field's only when
// they differ, so the cursor stays where it was while typing.
void bindText(QLineEdit *edit, GitToolsModel &model, TextGetter get, TextSetter set, ModelSignal changed);
void bindText(QPlainTextEdit *edit, GitToolsModel &model, TextGetter get, TextSetter set, ModelSignal changed);

// The row at the top of a tab: a line edit bound to one of the model's texts, and a button.
struct EntryRow {
    QHBoxLayout *layout;
    QLineEdit *edit;
    QPushButton *button;
};
EntryRow entryRow(const QString &placeholder, GitToolsModel &model, TextGetter get, TextSetter set, ModelSignal changed,
    const QString &buttonTitle, QWidget *parent);
// The row over a tab's list: `title` in the headline style at the left, `trailing` at the right.
QHBoxLayout *titleRow(
    const QString &title, const QMargins &margins, std::initializer_list<QWidget *> trailing, QWidget *parent);
// The buttons under a list, from the left, with `margin` on every side.
QHBoxLayout *actionsRow(std::initializer_list<QPushButton *> buttons, int margin);

} // namespace GitViewParts

// A symbol followed by a text, in one colour and text style.
class GitSymbolLabel : public QWidget {
    Q_OBJECT
public:
    GitSymbolLabel(const QString &symbol, const QColor &color, TextStyle style, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const;
    QColor color() const { return m_color; }
    QString symbolName() const { return m_symbolName; }

private:
    QString m_symbolName;
    QColor m_color;
    QLabel *m_text;
};

// A plain-text label of one line that elides its text to the width the layout gives it.
class GitElidedLabel : public QLabel {
    Q_OBJECT
public:
    GitElidedLabel(Qt::TextElideMode mode, QWidget *parent = nullptr);
    void setFullText(const QString &text);
    const QString &fullText() const { return m_fullText; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    Qt::TextElideMode m_mode;
    QString m_fullText;
};
