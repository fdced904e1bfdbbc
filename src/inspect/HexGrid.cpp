/*
 * Shows a file's bytes as hex and ASCII cells and turns clicks and typing into edits of the shared
 * HexEditorModel. A click selects the byte there, then opens the delegate's line edit on that
 * cell; each keystroke goes from it through commitTyped, which calls updateByte once the text
 * makes a byte. The bytesChanged signal brings the result back, and resync puts the open cell in
 * the byte's display form. The delegate alone remembers which cell is open, so the grid asks it
 * before closing an editor or selecting its text. HexGridModel supplies the texts and marks that
 * paint draws.
 */
#include "inspect/HexGrid.h"

#include "app/ColorPalette.h"
#include "app/ReadableColors.h"
#include "inspect/HexEditorData.h"
#include "inspect/HexEditorModel.h"
#include "inspect/HexGridModel.h"
#include "views/window/TextStyle.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// The grid's padding lies in its first column, so that it scrolls with the cells.
constexpr int gridPadding = 12;
// Comes to 92 pixels. paint shifts the first column's text right by the same gridPadding, so the
// two must change together.
constexpr int offsetWidth = gridPadding + 76 + 4;
// paint trims 2 pixels off each side of a hex cell, which leaves a fill 31 wide and 4 between
// neighbours.
constexpr int hexCellWidth = 35; // 31 and the 4 between cells
constexpr int gapWidth = 14;
constexpr int asciiCellWidth = 8;

// Takes the family from the system's fixed-width font and only the size from the text style, so
// digits line up whatever family the style uses.
QFont monospaced(TextStyle style, QFont::Weight weight = QFont::Normal)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(TextStyles::font(style).pointSizeF());
    font.setWeight(weight);
    return font;
}

QColor withOpacity(QColor color, float opacity)
{
    // Replaces the colour's own alpha instead of scaling it.
    color.setAlphaF(opacity);
    return color;
}

// The cell's own line edit. Copy and paste keys go past it to the sheet, which copies and pastes
// bytes; the cell's text is never what those keys mean here.
class HexCellEditor : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste)) {
                // QLineEdit would accept the override and then handle the key as text editing.
                // Ignoring the event lets Qt go on to the shortcuts, and returning true keeps the
                // base class from seeing it.
                event->ignore();
                return true;
            }
        }
        return QLineEdit::event(event);
    }
};

} // namespace

// Paints every cell and gives the one cell being edited its line edit, which commits as the user
// types.
class HexCellDelegate : public QStyledItemDelegate {
public:
    HexCellDelegate(HexEditorModel &editor, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_editor(editor)
    {
        // Listens to the editor model and not to its own commits, so a byte changed by other means
        // also reaches the open cell.
        connect(&editor, &HexEditorModel::bytesChanged, this, &HexCellDelegate::resync);
    }

    QWidget *openEditor() const { return m_open; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The view goes on to other cells with the same painter, so each early return below needs
        // its own restore.
        painter->save();
        const QString text = index.data(Qt::DisplayRole).toString();
        if (index.data(HexGridModel::IsHeaderRole).toBool()) {
            painter->setFont(monospaced(TextStyle::caption2, QFont::Bold));
            painter->setPen(option.palette.color(QPalette::PlaceholderText));
            const bool centred
                = index.column() >= HexGridModel::firstHexColumn && index.column() < HexGridModel::gapColumn;
            const QRect area = index.column() == HexGridModel::offsetColumn ? option.rect.adjusted(gridPadding, 0, 0, 0)
                                                                            : option.rect;
            painter->drawText(area, Qt::AlignVCenter | (centred ? Qt::AlignHCenter : Qt::AlignLeft), text);
            painter->restore();
            return;
        }
        painter->setFont(monospaced(TextStyle::caption));
        if (index.column() == HexGridModel::offsetColumn) {
            painter->setPen(ReadableColors::on(ColorPalette::cyan, option.palette.color(QPalette::Base)));
            painter->drawText(option.rect.adjusted(gridPadding, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
            painter->restore();
            return;
        }
        const QVariant offset = index.data(HexGridModel::OffsetRole);
        // The gap and the cells after the last byte have no offset, and nothing is drawn there.
        if (!offset.isValid()) {
            painter->restore();
            return;
        }
        const bool ascii = index.data(HexGridModel::IsASCIIRole).toBool();
        const QRectF cell
            = ascii ? QRectF(option.rect).adjusted(0, 1, 0, -1) : QRectF(option.rect).adjusted(2, 1, -2, -1);
        // The selection is tested first, so a byte both selected and matched shows indigo. With
        // neither mark the colour stays invalid, which stands for "no fill" here and in the choice
        // of text colour below.
        QColor fill;
        if (index.data(HexGridModel::IsSelectedRole).toBool())
            fill = withOpacity(ColorPalette::indigo, 0.45f);
        else if (index.data(HexGridModel::IsMatchRole).toBool())
            fill = withOpacity(ColorPalette::amber, 0.32f);
        if (fill.isValid()) {
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            painter->drawRoundedRect(cell, ascii ? 2 : 3, ascii ? 2 : 3);
        }
        // The cell being typed into shows its line edit's text alone.
        if (!(m_open && m_openIndex == index)) {
            const bool editable = m_editor.canEdit();
            const QColor base = option.palette.color(QPalette::Base);
            // The text colour is fitted to what lies behind it: the base alone, or the translucent
            // fill laid over the base.
            painter->setPen(
                ReadableColors::on(option.palette.color(editable ? QPalette::Text : QPalette::PlaceholderText),
                    fill.isValid() ? ReadableColors::laidOver(fill, base) : base));
            painter->drawText(cell, Qt::AlignCenter, text);
        }
        painter->restore();
    }

    // The base class declares this const, yet the delegate must remember the editor it hands out,
    // hence the const_cast. One set of fields is enough because HexGrid closes the open editor
    // before it opens another.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *editor = new HexCellEditor(parent);
        editor->setObjectName(QStringLiteral("hexCellEditor"));
        editor->setFrame(false);
        editor->setAlignment(Qt::AlignCenter);
        editor->setFont(monospaced(TextStyle::caption));
        editor->setTextMargins(0, 0, 0, 0);
        editor->setStyleSheet(QStringLiteral("background: transparent; padding: 0px;"));
        editor->setToolTip(index.data(Qt::ToolTipRole).toString());
        const qint64 offset = index.data(HexGridModel::OffsetRole).toLongLong();
        const bool ascii = index.data(HexGridModel::IsASCIIRole).toBool();
        auto *self = const_cast<HexCellDelegate *>(this);
        self->m_open = editor;
        self->m_openIndex = index;
        self->m_openOffset = offset;
        self->m_openASCII = ascii;
        // textEdited fires for the user's typing and not for setText, so resync and setEditorData
        // can rewrite the cell without starting another commit. The offset and the kind of cell
        // are captured by value and stay fixed for this editor.
        connect(editor, &QLineEdit::textEdited, self,
            [self, offset, ascii](const QString &text) { self->commitTyped(offset, ascii, text); });
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *line = static_cast<QLineEdit *>(editor);
        const QString shown = index.data(Qt::EditRole).toString();
        // setText moves the cursor to the end and drops the selection, so equal text is left
        // alone.
        if (line->text() != shown)
            line->setText(shown);
    }

    // Typing commits by itself; the view's own commit on closing writes nothing more.
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override { }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        editor->setGeometry(option.rect);
    }

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        // Qt deletes the widget later, so m_open would still point to it for a while. Once it is
        // null, paint draws the cell's own text again.
        if (editor == m_open)
            const_cast<HexCellDelegate *>(this)->m_open = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

private:
    // Decides whether the typed text makes a byte yet. In an ASCII cell "é" is C3 A9 in UTF-8, so
    // C3 is written; empty text writes nothing. In a hex cell "4" waits for a second digit, while
    // "4f" writes 0x4F, which resync shows as "4F" once the change is reported.
    void commitTyped(qint64 offset, bool ascii, const QString &text)
    {
        if (ascii) {
            if (!text.isEmpty())
                m_editor.updateByte(offset, quint8(text.toUtf8().at(0)));
            return;
        }
        const QString trimmed = text.trimmed();
        if (trimmed.size() != 2)
            return;
        // Two characters need not be two digits, so the parse may give no value; only a result of
        // exactly one byte is written.
        if (const std::optional<QByteArray> value = parseHexBytes(trimmed); value && value->size() == 1)
            m_editor.updateByte(offset, quint8(value->at(0)));
    }

    // A changed byte rewrites the open cell to the byte's display form; typed text that changed
    // nothing stays as it is.
    void resync(qint64 lower, qint64 upper)
    {
        // The range is half open: a change from 16 to 32 reaches an open cell at 16 but not one at
        // 32.
        if (m_open && m_openOffset >= lower && m_openOffset < upper) {
            const quint8 value = quint8(m_editor.data().at(m_openOffset));
            const QString shown = m_openASCII ? HexGridModel::asciiText(value) : HexGridModel::hexText(value);
            if (m_open->text() != shown)
                m_open->setText(shown);
        }
    }

    HexEditorModel &m_editor;
    QPointer<QLineEdit> m_open;
    // Persistent, so a reset of the table makes it invalid and paint never compares against a
    // stale index.
    QPersistentModelIndex m_openIndex;
    // Has meaning only while m_open is set; destroyEditor leaves the last value in place.
    qint64 m_openOffset = -1;
    bool m_openASCII = false;
};

HexGrid::HexGrid(HexEditorModel &editor, QWidget *parent)
    : QTableView(parent)
    , m_editor(editor)
    , m_grid(new HexGridModel(editor, this))
    , m_delegate(new HexCellDelegate(editor, this))
{
    setObjectName(QStringLiteral("hexGrid"));
    // The model comes before the widths below, because the header has no sections to size until
    // the model gives it columns.
    setModel(m_grid);
    setItemDelegate(m_delegate);
    setShowGrid(false);
    // The selection is a range of bytes kept by the editor model, so Qt's own selection of cells
    // is off. The edit triggers are off too: mousePressEvent calls edit() itself, which works
    // without them.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWordWrap(false);
    // By whole rows a target row can only come near the centre.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setMinimumSectionSize(rowHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The ASCII columns are the narrowest, so their width is the minimum and no width set below
    // falls under it.
    horizontalHeader()->setMinimumSectionSize(asciiCellWidth);
    horizontalHeader()->resizeSection(HexGridModel::offsetColumn, offsetWidth);
    for (int column = HexGridModel::firstHexColumn; column < HexGridModel::gapColumn; ++column)
        horizontalHeader()->resizeSection(column, hexCellWidth);
    horizontalHeader()->resizeSection(HexGridModel::gapColumn, gapWidth);
    for (int column = HexGridModel::firstASCIIColumn; column < HexGridModel::columnCount_; ++column)
        horizontalHeader()->resizeSection(column, asciiCellWidth);
    // "ASCII" heads the whole column of characters.
    const auto spanASCIIHeader = [this] {
        // Columns 18 to 33, 16 of 8 pixels each, become one header cell 128 wide. The span belongs
        // to the view and not to the model, so it is set again after each reset.
        setSpan(0, HexGridModel::firstASCIIColumn, 1, HexGridModel::columnCount_ - HexGridModel::firstASCIIColumn);
    };
    spanASCIIHeader();
    connect(m_grid, &QAbstractItemModel::modelReset, this, spanASCIIHeader);
    connect(&editor, &HexEditorModel::scrollTargetRowChanged, this, &HexGrid::scrollToTarget);
    // The editor model reports an edit to its open cell by itself; the view's own close of the
    // cell ends typing.
    connect(&editor, &HexEditorModel::canEditChanged, this, [this] {
        if (!m_editor.canEdit() && m_delegate->openEditor())
            closeEditor(m_delegate->openEditor(), QAbstractItemDelegate::NoHint);
    });
}

QWidget *HexGrid::cellEditor() const
{
    return m_delegate->openEditor();
}

// Takes left clicks on byte cells and leaves the rest to QTableView. The byte is selected before
// canEdit is asked, so a file that cannot be edited still gets a selection. The old editor closes
// before the new one opens, because the delegate keeps track of one only.
void HexGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const std::optional<qint64> offset = m_grid->offsetAt(index);
    if (!offset || event->button() != Qt::LeftButton) {
        QTableView::mousePressEvent(event);
        return;
    }
    m_editor.select(*offset, event->modifiers().testFlag(Qt::ShiftModifier));
    if (!m_editor.canEdit())
        return;
    if (QWidget *open = m_delegate->openEditor())
        closeEditor(open, QAbstractItemDelegate::NoHint);
    setCurrentIndex(index);
    // Opens an editor only for a cell with the editable flag, which the grid model gives while
    // canEdit() is true.
    edit(index);
    // After the click has given the cell the focus: its whole text selected, so typing replaces it.
    QTimer::singleShot(0, this, [this] {
        if (auto *line = qobject_cast<QLineEdit *>(m_delegate->openEditor()))
            line->selectAll();
    });
}

// Without a target the view stays where it is. The target counts rows of the file, so file row 0
// is table row 1, below the header.
void HexGrid::scrollToTarget()
{
    if (const std::optional<qint64> row = m_editor.scrollTargetRow())
        scrollTo(m_grid->index(HexGridModel::tableRow(*row), HexGridModel::firstHexColumn), PositionAtCenter);
}
