/*
 * Builds the sheet in which a user views and edits the bytes of one file, and keeps its controls
 * in step with a HexEditorModel it holds by value. Clicks and keys go straight to the model's
 * operations; the model's signals come back to `refresh`, which recomputes the enabled states, the
 * captions and the page shown from scratch. Error messages and the question about a file changed
 * on disk arrive on separate signals and open alert boxes, whose closing reports back to the
 * model. Construction builds the widgets before the first `refresh`, which dereferences them, and
 * reading the file waits for the first show.
 */
#include "inspect/HexEditorView.h"

#include "app/ColorPalette.h"
#include "app/ThemedTints.h"
#include "inspect/HexGrid.h"
#include "inspect/InspectSheetParts.h"
#include "views/common/ModalSheet.h"
#include "views/common/WashPanel.h"
#include "views/panels/AlertBox.h"
#include "views/window/SheetParts.h"

#include <QAction>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QLabel *colouredLabel(const QString &text, TextStyle style, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    QLabel *label = SheetParts::label(text, style, weight, false, parent);
    ThemedTints::text(*label, color);
    return label;
}

// A symbol and a text side by side in one accent, the text taking the room left.
QWidget *symbolLabel(const QString &symbol, QLabel *text, const QColor &hue, QWidget *parent)
{
    // `text` arrives with another parent and is moved into the box, so the box owns both halves
    // and callers keep one widget to place.
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto *icon = new QLabel(box);
    // The symbol is sized by the text's line height, so the two match at whatever text style the
    // caller chose.
    ThemedTints::symbol(*icon, symbol, QFontMetrics(text->font()).height(), hue);
    text->setParent(box);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Aligned to the top so the symbol stays beside the first line when the text wraps, as the
    // read-only reason may.
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    return box;
}

// Push buttons in a QDialog are auto-default unless told otherwise, and a focused one would then
// take the default role away from Save.
QPushButton *plainButton(const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The toolbar, the search bar and the three pages must exist before the closing `refresh`, which
// uses their member pointers without null checks.
HexEditorView::HexEditorView(const FileItem &item, QWidget *parent)
    : QDialog(parent)
    , m_model(item)
{
    setObjectName(QStringLiteral("hexEditor"));
    setWindowTitle(tr("Hex Editor"));
    setMinimumSize(900, 560);
    QWidget *front = InspectSheetParts::installBackdrop(*this);
    auto *column = new QVBoxLayout(front);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeToolbar(front));
    column->addWidget(SheetParts::divider(front));
    column->addWidget(makeSearchBar(front));
    column->addWidget(SheetParts::divider(front));

    // Three pages share the space below the bars: progress, editor and failure. `refresh` picks
    // one from the model's state; nothing else switches them.
    m_content = new QStackedWidget(front);
    m_loading = InspectSheetParts::progressPanel(
        SheetParts::label(tr("Loading file…"), TextStyle::body, QFont::Normal, true, m_content), m_content);
    m_content->addWidget(m_loading);
    m_editor = makeEditor(m_content);
    m_content->addWidget(m_editor);
    // The text here is fixed; the particular reason a load failed reaches the user through the
    // model's `errorMessage` and `showAlert`.
    m_failure = InspectSheetParts::unavailablePanel(QStringLiteral("exclamationmark.triangle"),
        tr("File could not be opened"), tr("Hex Editor supports local regular files up to 8 MB."), m_content);
    m_failure->setObjectName(QStringLiteral("hexFailure"));
    m_content->addWidget(m_failure);
    column->addWidget(m_content, 1);

    // These signals cover the model state that `refresh` reads. They carry no arguments, so one
    // slot serves them and a new signal of the same shape can join the list.
    for (auto signal :
        { &HexEditorModel::isLoadingChanged, &HexEditorModel::isSavingChanged, &HexEditorModel::didLoadChanged,
            &HexEditorModel::canEditChanged, &HexEditorModel::historyChanged, &HexEditorModel::selectedRangeChanged })
        connect(&m_model, signal, this, &HexEditorView::refresh);
    connect(&m_model, &HexEditorModel::errorMessageChanged, this, &HexEditorView::showAlert);
    connect(&m_model, &HexEditorModel::changedOnDiskMessageChanged, this, &HexEditorView::askAboutChangeOnDisk);
    // The signals report changes alone, so the starting state needs one explicit pass: the model
    // begins as loading, which shows the progress page with editing disabled.
    refresh();
}

// The sheet is a child of `window`, which destroys it at the latest along with itself. Loading
// does not begin here but in `showEvent`.
HexEditorView *HexEditorView::present(QWidget *window, const FileItem &item)
{
    auto *sheet = new HexEditorView(item, window);
    ModalSheet::open(*sheet, QSize(980, 640));
    return sheet;
}

QWidget *HexEditorView::makeToolbar(QWidget *parent)
{
    auto *bar = new InspectSheetParts::MaterialRow(parent);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    row->addWidget(InspectSheetParts::toolTitle(QStringLiteral("tablecells"), tr("Hex Editor"), bar));

    auto *file = new QVBoxLayout;
    file->setSpacing(1);
    QLabel *name = SheetParts::label(m_model.item().name, TextStyle::body, QFont::Normal, false, bar);
    name->setObjectName(QStringLiteral("hexFileName"));
    file->addWidget(name);
    QLabel *path = SheetParts::label(m_model.item().url().toLocalFile(), TextStyle::caption, QFont::Normal, true, bar);
    path->setObjectName(QStringLiteral("hexFilePath"));
    file->addWidget(path);
    row->addLayout(file);
    row->addStretch(1);

    // Tested once while building, since a model's read-only state holds for its whole life.
    if (m_model.isReadOnly()) {
        QWidget *badge = symbolLabel(QStringLiteral("lock.fill"),
            colouredLabel(tr("View only"), TextStyle::caption, QFont::DemiBold, ColorPalette::amber, bar),
            ColorPalette::amber, bar);
        badge->setObjectName(QStringLiteral("viewOnlyBadge"));
        row->addWidget(badge);
    }

    m_undo = plainButton(tr("Undo"), bar);
    connect(m_undo, &QPushButton::clicked, &m_model, &HexEditorModel::undo);
    row->addWidget(m_undo);
    m_redo = plainButton(tr("Redo"), bar);
    connect(m_redo, &QPushButton::clicked, &m_model, &HexEditorModel::redo);
    row->addWidget(m_redo);
    m_copy = plainButton(tr("Copy"), bar);
    connect(m_copy, &QPushButton::clicked, &m_model, &HexEditorModel::copySelection);
    row->addWidget(m_copy);
    // The shortcut clicks the button instead of calling the model: `click` does nothing on a
    // disabled button, so the key obeys the state set by `refresh` although this action itself
    // stays enabled.
    auto *copyKey = new QAction(this);
    copyKey->setShortcut(QKeySequence::Copy);
    copyKey->setShortcutContext(Qt::WindowShortcut);
    connect(copyKey, &QAction::triggered, m_copy, &QPushButton::click);
    addAction(copyKey);

    m_paste = plainButton(tr("Paste"), bar);
    auto *pasteMenu = new QMenu(m_paste);
    QAction *pasteHex = pasteMenu->addAction(tr("Paste Hex (Overwrite)"), &m_model, &HexEditorModel::pasteHex);
    pasteHex->setShortcut(QKeySequence::Paste);
    pasteHex->setShortcutContext(Qt::WindowShortcut);
    pasteMenu->addAction(tr("Paste Text as Bytes (Overwrite)"), &m_model, &HexEditorModel::pasteText);
    // The key works with the menu closed; the menu's enabled state guards it as the button's does.
    addAction(pasteHex);
    m_paste->setMenu(pasteMenu);
    // As wide as the buttons beside it; the menu arrow takes room beyond its title.
    m_paste->setMinimumWidth(std::max(m_paste->sizeHint().width(), m_copy->sizeHint().width()));
    // Undo, Redo and Copy take the width settled for Paste, so the four buttons share one minimum.
    for (QPushButton *button : { m_undo, m_redo, m_copy })
        button->setMinimumWidth(m_paste->minimumWidth());
    row->addWidget(m_paste);

    m_selectionCount = SheetParts::label(QString(), TextStyle::caption, QFont::Normal, true, bar);
    m_selectionCount->setObjectName(QStringLiteral("selectionCount"));
    row->addWidget(m_selectionCount);
    // Created without a title, because `refresh` writes "Save" or "Saving…" into it.
    m_save = new QPushButton(bar);
    m_save->setObjectName(QStringLiteral("hexSave"));
    m_save->setAutoDefault(false);
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, &m_model, &HexEditorModel::save);
    row->addWidget(m_save);
    QPushButton *close = plainButton(tr("Close"), bar);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    return bar;
}

QWidget *HexEditorView::makeSearchBar(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(10);

    auto *picker = new QWidget(bar);
    picker->setAccessibleName(tr("Search mode"));
    picker->setFixedWidth(130);
    auto *segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    m_modes = new QButtonGroup(this);
    const std::pair<HexSearchMode, QString> modes[]
        = { { HexSearchMode::text, tr("Text") }, { HexSearchMode::hex, tr("Hex") } };
    for (const auto &[mode, title] : modes) {
        auto *segment = new QPushButton(title, picker);
        segment->setCheckable(true);
        segment->setAutoDefault(false);
        segment->setObjectName(QStringLiteral("searchMode-") + HexSearchModes::rawValue(mode));
        // The enum value doubles as the button's id, which lets `idClicked` be cast back to a mode
        // and `setSearchMode` find the button. Ids must therefore stay non-negative and distinct;
        // here they are 0 for text and 1 for hex.
        m_modes->addButton(segment, int(mode));
        segments->addWidget(segment);
    }
    // `idClicked` is emitted for user clicks and not for `setChecked`, so `setSearchMode` can
    // check a button without calling itself again.
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) { setSearchMode(HexSearchMode(id)); });
    row->addWidget(picker);

    m_query = new QLineEdit(bar);
    m_query->setObjectName(QStringLiteral("hexSearchQuery"));
    m_query->setClearButtonEnabled(true);
    // Query and mode are read at the moment of the key press, and the model continues after its
    // last hit, so pressing Return again steps to the next occurrence.
    connect(m_query, &QLineEdit::returnPressed, this, [this] { m_model.search(m_query->text(), m_searchMode); });
    row->addWidget(m_query, 1);
    QPushButton *findNext = plainButton(tr("Find Next"), bar);
    connect(findNext, &QPushButton::clicked, this, [this] { m_model.search(m_query->text(), m_searchMode); });
    row->addWidget(findNext);
    auto *divider = new QFrame(bar);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    divider->setFixedHeight(22);
    row->addWidget(divider);
    m_offset = new QLineEdit(bar);
    m_offset->setObjectName(QStringLiteral("hexOffset"));
    m_offset->setPlaceholderText(tr("Offset"));
    m_offset->setFixedWidth(120);
    // The raw text goes to the model, which parses it: "16" and "0x10" name the same byte.
    connect(m_offset, &QLineEdit::returnPressed, this, [this] { m_model.goToOffset(m_offset->text()); });
    row->addWidget(m_offset);
    QPushButton *go = plainButton(tr("Go"), bar);
    connect(go, &QPushButton::clicked, this, [this] { m_model.goToOffset(m_offset->text()); });
    row->addWidget(go);
    // Comes last because it uses both the mode buttons and the query field made above.
    setSearchMode(HexSearchMode::hex);
    return bar;
}

QWidget *HexEditorView::makeEditor(QWidget *parent)
{
    auto *editor = new QWidget(parent);
    auto *column = new QVBoxLayout(editor);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The banner exists only if the model gives a reason; otherwise the grid starts at the top of
    // the page.
    if (const std::optional<QString> &reason = m_model.readOnlyReason()) {
        auto *banner = new WashPanel(ColorPalette::amber, 0.1, 0, editor);
        banner->setObjectName(QStringLiteral("readOnlyBanner"));
        auto *row = new QHBoxLayout(banner);
        row->setContentsMargins(16, 8, 16, 8);
        QLabel *text = colouredLabel(*reason, TextStyle::caption, QFont::Normal, ColorPalette::amber, banner);
        text->setObjectName(QStringLiteral("readOnlyReason"));
        text->setWordWrap(true);
        row->addWidget(
            symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), text, ColorPalette::amber, banner), 1);
        column->addWidget(banner);
    }
    m_grid = new HexGrid(m_model, editor);
    column->addWidget(m_grid, 1);
    auto *hint = new QWidget(editor);
    hint->setObjectName(QStringLiteral("hexHint"));
    hint->setAutoFillBackground(true);
    hint->setBackgroundRole(QPalette::Button);
    auto *hintRow = new QHBoxLayout(hint);
    hintRow->setContentsMargins(14, 8, 14, 8);
    hintRow->addWidget(SheetParts::label(tr("Click a byte to edit. Shift-click selects a range. Copy and paste use "
                                            "overwrite mode to preserve the file size."),
                           TextStyle::caption, QFont::Normal, true, hint),
        1);
    column->addWidget(hint);
    return editor;
}

// Keeps the stored mode, the checked segment and the placeholder together. After a click the
// segment is already checked; the explicit check matters for the first call, made from code.
void HexEditorView::setSearchMode(HexSearchMode mode)
{
    m_searchMode = mode;
    m_modes->button(int(mode))->setChecked(true);
    m_query->setPlaceholderText(mode == HexSearchMode::hex ? tr("DE AD BE EF") : tr("Search text"));
}

// A widget can be shown more than once, for instance after being hidden, so a flag limits the load
// to the first time. It is set before the call, so a show event arriving during `load` would not
// start another.
void HexEditorView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    m_model.load();
}

void HexEditorView::refresh()
{
    const bool hasSelection = m_model.selectedRange().has_value();
    m_undo->setEnabled(m_model.canUndo());
    m_redo->setEnabled(m_model.canRedo());
    // Copying changes nothing, so it needs loaded bytes and a selection but not `canEdit`: it
    // stays available for a read-only file and during a save.
    m_copy->setEnabled(hasSelection && m_model.didLoad());
    m_paste->setEnabled(m_model.canEdit() && hasSelection);
    // The actions are switched along with the button because the paste shortcut belongs to an
    // action, and a disabled action ignores its key.
    for (QAction *action : m_paste->menu()->actions())
        action->setEnabled(m_paste->isEnabled());
    // `hasChanges` compares contents, not history: change a byte from 41 to 42, undo it, and Save
    // is disabled again. `canEdit` is tested first, which skips the buffer comparison when editing
    // is barred anyway.
    m_save->setEnabled(m_model.canEdit() && m_model.hasChanges());
    m_save->setText(m_model.isSaving() ? tr("Saving…") : tr("Save"));
    // The range excludes its upper end, so bytes 16 to 19 are held as 16 to 20 and count as 4.
    // Without a selection the length is 0 and the label is hidden.
    const qint64 count = m_model.selectionLength();
    m_selectionCount->setVisible(count >= 1);
    m_selectionCount->setText(tr("%n byte(s) selected", nullptr, int(count)));
    // Loading is tested before `didLoad`, so a reload shows the progress page even if an earlier
    // load succeeded. The failure page is what remains: loading has ended and no bytes were
    // loaded.
    if (m_model.isLoading())
        m_content->setCurrentWidget(m_loading);
    else if (m_model.didLoad())
        m_content->setCurrentWidget(m_editor);
    else
        m_content->setCurrentWidget(m_failure);
}

// The signal also covers the message being cleared, when there is nothing to show. A new message
// arriving while a box is up replaces its text instead of stacking a second box.
void HexEditorView::showAlert()
{
    const std::optional<QString> &message = m_model.errorMessage();
    if (!message)
        return;
    if (m_alert) {
        AlertBox::setMessage(m_alert, *message);
        return;
    }
    m_alert = AlertBox::open(this, tr("Hex Editor"), *message, { { tr("OK"), QMessageBox::RejectRole } }, { 0, 0 });
    // Clearing on `finished` covers each way of closing the box, so the model does not keep a
    // message the user has dismissed.
    connect(m_alert, &QMessageBox::finished, this, [this] { m_model.clearErrorMessage(); });
}

// Returns when the question has been withdrawn or a box is already asking it, so one question gets
// one box and one answer.
void HexEditorView::askAboutChangeOnDisk()
{
    const std::optional<QString> &message = m_model.changedOnDiskMessage();
    if (!message || m_changedOnDisk)
        return;
    // Listed in the order of the buttons below, because the answer is used as an index: 1 is
    // Reload and gives `reload`. Reordering one list requires reordering the other. Being static,
    // the array outlives this call and the lambda can read it without capturing it.
    static constexpr HexDiskChangeChoice choices[]
        = { HexDiskChangeChoice::saveAnyway, HexDiskChangeChoice::reload, HexDiskChangeChoice::cancel };
    m_changedOnDisk = AlertBox::open(this, tr("Hex Editor"), *message,
        { { tr("Save Anyway"), QMessageBox::DestructiveRole }, { tr("Reload"), QMessageBox::ActionRole },
            { tr("Cancel"), QMessageBox::RejectRole } },
        { 2, 2 });
    connect(m_changedOnDisk, &QMessageBox::finished, this, [this] {
        // An answer outside 0 to 2 counts as `cancel`, the choice that writes nothing and keeps
        // the edits. The model is thus answered however the box closes, which also clears its
        // pending question.
        const int answer = AlertBox::answer(m_changedOnDisk);
        m_model.answerChangedOnDisk(answer >= 0 && answer < 3 ? choices[answer] : HexDiskChangeChoice::cancel);
    });
}
