#pragma once

#include "app/ThemedTints.h"
#include "views/window/TextStyle.h"

#include <QColor>
#include <QFrame>

#include <QList>

#include <utility>

class QButtonGroup;
class QDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The pieces the storage tools' panes share: rounded panels, metric cards, empty states and the
// centred progress state.
namespace StorageViewParts {

// A symbol drawn `size` pixels square in `color`, drawn again on a theme switch.
QLabel *symbol(const QString &name, int size, const ThemedTints::SymbolColor &color, QWidget *parent);
void setSymbol(QLabel &label, const QString &name, int size, const ThemedTints::SymbolColor &color);
// `content` in a layer of its own, inset `inset` pixels left and right: a list lined up with the
// cards above it rather than touching the window's edges.
QWidget *insetSideways(QWidget *content, int inset);
// The byte count as the file manager writes it, a negative count as 0.
QString bytes(qint64 count);
// A count with the locale's digit grouping.
QString count(qint64 value);

// The frame of a tool window, titled `title`: the app's background fills it; at its top the header
// row (the title after its symbol in violet, a segmented picker of one checkable button per segment,
// titles shown as written, "&" included, flexible space and "Close", which rejects the window) and a
// divider. The tool's panes go into `content`, as children of `backdrop`.
struct ToolWindowFrame {
    QWidget *backdrop = nullptr;
    QVBoxLayout *content = nullptr;
    QButtonGroup *picker = nullptr;
    QList<QPushButton *> segments;
    QPushButton *close = nullptr;
};
ToolWindowFrame toolWindowFrame(QDialog &window, const QString &title, const QString &symbol,
    const QList<std::pair<QString, QString>> &segments, int pickerWidth);

} // namespace StorageViewParts

// A tool window's own layer: the app's background fills it, its content lies above.
class ToolBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit ToolBackdrop(QWidget *parent);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_background;
};

// One line of plain text shortened where it does not fit, in the middle or at the end; the whole
// text stays its tooltip.
class ElidedLabel : public QFrame {
    Q_OBJECT
public:
    ElidedLabel(Qt::TextElideMode mode, QWidget *parent = nullptr);
    void setText(const QString &text);
    const QString &text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    Qt::TextElideMode m_mode;
};

// A panel on a rounded rectangle: the material of the scheme, or a tint of its own.
class RoundedPanel : public QFrame {
    Q_OBJECT
public:
    RoundedPanel(int radius, QWidget *parent = nullptr);
    // Filled with `tint` instead of the material; invalid for the material.
    void setTint(const QColor &tint);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_radius;
    QColor m_tint;
};

// A titled value with a coloured symbol.
class StorageMetricCard : public RoundedPanel {
    Q_OBJECT
public:
    StorageMetricCard(const QString &title, const QString &symbol, const QColor &color, QWidget *parent = nullptr);
    void setValue(const QString &value);
    QString value() const;
    void setSymbol(const QString &name, const QColor &color);
    const QString &symbolName() const { return m_symbolName; }
    QColor symbolColor() const { return m_color; }

private:
    QString m_symbolName;
    QColor m_color;
    QLabel *m_symbol;
    QLabel *m_value;
};

// The centred state shown while nothing can be shown: a symbol, a title and a description.
class StorageEmptyState : public QWidget {
    Q_OBJECT
public:
    StorageEmptyState(
        const QString &title, const QString &symbol, const QString &description, QWidget *parent = nullptr);
};

// The centred state of a first run: a busy indicator, a title, an optional note and a button.
class StorageProgressState : public QWidget {
    Q_OBJECT
public:
    StorageProgressState(
        const QString &title, const QString &note, const QString &buttonTitle, QWidget *parent = nullptr);
    QPushButton *button() const { return m_button; }

private:
    QPushButton *m_button;
};
