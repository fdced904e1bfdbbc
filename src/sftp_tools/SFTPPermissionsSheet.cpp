/*
 * Builds the dialog that edits the mode and keeps its widgets in step with the model. User actions
 * only write to the model; its change signals all lead to refresh(), which sets the widgets from
 * the model's state. This circle ends because the model signals only real changes, and because the
 * field and the bit boxes listen to signals that changes made by code don't emit. A run without
 * errors accepts the dialog, while one with errors leaves it open with the text shown.
 */
#include "sftp_tools/SFTPPermissionsSheet.h"

#include "app/ColorPalette.h"
#include "app/PaletteFollower.h"
#include "app/ThemedTints.h"
#include "sftp_tools/SFTPPermissionsModel.h"
#include "sftp_tools/SheetParts.h"
#include "views/common/ModalSheet.h"
#include "views/pane/previews/WindowsFileIcon.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int permissionsIconSize = 16;

// One line of the grid: a title and the mask of each of its three boxes. The titles are only
// marked for translation here, as a constexpr table can't call tr(); the constructor translates
// them.
struct PermissionRow {
    const char *title;
    quint32 read, write, execute;
};

// Each row's masks are those of the row above shifted right by three bits, one octal digit: 0400,
// 040, 04.
constexpr PermissionRow permissionRows[] = {
    { QT_TRANSLATE_NOOP("SFTPPermissionsSheet", "Owner"), 0400, 0200, 0100 },
    { QT_TRANSLATE_NOOP("SFTPPermissionsSheet", "Group"), 040, 020, 010 },
    { QT_TRANSLATE_NOOP("SFTPPermissionsSheet", "Others"), 04, 02, 01 },
};

// The code is the text handed to the model and also the end of the button's object name, as in
// "preset0644".
constexpr std::pair<const char *, const char *> permissionPresets[] = {
    { "0644", QT_TRANSLATE_NOOP("SFTPPermissionsSheet", "File") },
    { "0755", QT_TRANSLATE_NOOP("SFTPPermissionsSheet", "Folder/Script") },
    { "0600", QT_TRANSLATE_NOOP("SFTPPermissionsSheet", "Private") },
};

// Tall enough for its rows and no taller, up to `permissionListMost`.
constexpr int permissionListMost = 120;

// The pixmap is sized in device pixels but painted in logical ones: at a ratio of 1.5 it has 24
// pixels a side and the painter still works in 16. The ratio must be set before the painter opens,
// and the fill is needed because a new pixmap's content is undefined.
QIcon itemIcon(const FileItem &item, qreal ratio)
{
    QPixmap tile(QSize(permissionsIconSize, permissionsIconSize) * ratio);
    tile.setDevicePixelRatio(ratio);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    WindowsFileIcon { item, permissionsIconSize }.paint(
        &painter, QRectF(0, 0, permissionsIconSize, permissionsIconSize), ColorPalette::windowBackground());
    return QIcon(tile);
}

QFont permissionsMonoFont(qreal scale)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

} // namespace

SFTPPermissionsSheet::SFTPPermissionsSheet(std::shared_ptr<SFTPPermissionsModel> model, QWidget *parent)
    : QDialog(parent)
    , m_model(std::move(model))
{
    setWindowTitle(tr("Remote Permissions"));
    setFixedWidth(610);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 22, 22, 22);
    layout->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->addWidget(SheetParts::symbol(QStringLiteral("lock.shield.fill"), 20, QPalette::WindowText, this));
    auto *title = new QLabel(tr("Remote Permissions"), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    title->setFont(titleFont);
    header->addWidget(title);
    header->addStretch();
    QLabel *count = SheetParts::caption(tr("%1 selected").arg(m_model->items().size()), this);
    count->setObjectName(QStringLiteral("selectedCount"));
    header->addWidget(count);
    layout->addLayout(header);

    auto *list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("permissionItems"));
    list->setColumnCount(2);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    for (const FileItem &item : m_model->items()) {
        // The second column shows what each item had when the sheet was built; refresh() doesn't
        // touch these rows, so edits to the mode leave them as they are.
        auto *row = new QTreeWidgetItem({ item.name, item.remotePermissionsText().value_or(tr("Unavailable")) });
        row->setIcon(0, itemIcon(item, devicePixelRatioF()));
        row->setFont(1, permissionsMonoFont(0.85));
        list->addTopLevelItem(row);
    }
    // A row's foreground is a fixed colour once set, unlike a widget's palette role, so it has to
    // be read from the palette and set again when the palette changes.
    followPalette(*list, "rows", [list] {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setForeground(1, list->palette().color(QPalette::PlaceholderText));
    });
    // Uniform row heights let the first row stand for all. An empty list has a size hint of -1,
    // which the max turns into 1. Three rows of 20 with a frame of 1 give 62; ten rows would give
    // 202, so the list stops at 120 and scrolls.
    const int rowsHeight = list->topLevelItemCount() * std::max(list->sizeHintForRow(0), 1);
    list->setFixedHeight(std::min(rowsHeight + 2 * list->frameWidth(), permissionListMost));
    layout->addWidget(list);

    auto *editor = new QHBoxLayout;
    editor->setSpacing(18);
    m_grid = new QWidget(this);
    m_grid->setObjectName(QStringLiteral("permissionGrid"));
    auto *grid = new QGridLayout(m_grid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(9);
    const char *columns[] = { QT_TR_NOOP("Read"), QT_TR_NOOP("Write"), QT_TR_NOOP("Execute") };
    for (int column = 0; column < 3; ++column) {
        QLabel *heading = SheetParts::caption(tr(columns[column]), m_grid);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        // Row 0 holds the headings and column 0 the row titles, hence the shift by one.
        grid->addWidget(heading, 0, column + 1);
    }
    // Makes a box for one mask and records the pair in m_bits, which refresh() and bitBox()
    // search. It listens to clicked, not toggled, because refresh() calls setChecked and that must
    // not write back into the model. The accessible name matters since most boxes carry no text of
    // their own.
    auto addBox = [this, grid](quint32 mask, int row, int column, const QString &label) {
        auto *box = new QCheckBox(m_grid);
        box->setAccessibleName(label);
        connect(box, &QCheckBox::clicked, this, [this, mask](bool on) { m_model->setBit(mask, on); });
        grid->addWidget(box, row, column);
        m_bits.append({ mask, box });
        return box;
    };
    int rowIndex = 1;
    for (const PermissionRow &row : permissionRows) {
        const QString title = tr(row.title);
        auto *rowTitle = new QLabel(title, m_grid);
        rowTitle->setMinimumWidth(54);
        grid->addWidget(rowTitle, rowIndex, 0);
        addBox(row.read, rowIndex, 1, title + QLatin1Char(' ') + tr(columns[0]));
        addBox(row.write, rowIndex, 2, title + QLatin1Char(' ') + tr(columns[1]));
        addBox(row.execute, rowIndex, 3, title + QLatin1Char(' ') + tr(columns[2]));
        ++rowIndex;
    }
    auto *divider = new QFrame(m_grid);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    // The three rows above end at row 3, so the divider takes row 4 across all four columns and
    // the special bits go into row 5.
    grid->addWidget(divider, rowIndex++, 0, 1, 4);
    grid->addWidget(new QLabel(tr("Special"), m_grid), rowIndex, 0);
    // These bits make up the leading octal digit: ticking 04000 turns "0755" into "4755".
    const std::pair<quint32, const char *> specials[]
        = { { 04000, QT_TR_NOOP("Setuid") }, { 02000, QT_TR_NOOP("Setgid") }, { 01000, QT_TR_NOOP("Sticky") } };
    int column = 1;
    for (const auto &[mask, name] : specials) {
        // Named beside their boxes: unlike the columns above them, these bits have no heading.
        QCheckBox *box = addBox(mask, rowIndex, column++, tr(name));
        box->setText(tr(name));
        box->setToolTip(tr(name));
    }
    editor->addWidget(m_grid, 0, Qt::AlignTop);

    auto *right = new QVBoxLayout;
    right->setSpacing(10);
    auto *octalTitle = new QLabel(tr("Octal mode"), this);
    QFont headline = octalTitle->font();
    headline.setBold(true);
    octalTitle->setFont(headline);
    right->addWidget(octalTitle);
    auto *fieldRow = new QHBoxLayout;
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("modeField"));
    // Seen while the text is empty, which is how the model starts when the items' modes differ or
    // none is known.
    m_field->setPlaceholderText(tr("Mixed"));
    m_field->setFont(permissionsMonoFont(1.25));
    m_field->setFixedWidth(92);
    m_field->setText(m_model->modeText());
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model->setModeText(text);
        // The model sends no signal when the filtered text equals what it already holds. Typing
        // "9" after "644" is such a case, and without this write the field would keep "6449". The
        // comparison leaves the cursor alone when nothing was filtered out.
        if (m_field->text() != m_model->modeText())
            m_field->setText(m_model->modeText());
    });
    fieldRow->addWidget(m_field);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("modePreview"));
    m_preview->setFont(permissionsMonoFont(1.0));
    fieldRow->addWidget(m_preview, 1);
    right->addLayout(fieldRow);
    QLabel *presetsTitle = SheetParts::caption(tr("Common presets"), this);
    QFont boldCaption = presetsTitle->font();
    boldCaption.setBold(true);
    presetsTitle->setFont(boldCaption);
    right->addWidget(presetsTitle);
    auto *presets = new QHBoxLayout;
    for (const auto &[code, label] : permissionPresets) {
        auto *preset = new QPushButton(QLatin1String(code) + QLatin1Char('\n') + tr(label), this);
        // Push buttons in a QDialog are auto-default, so Enter would press one that has the focus.
        // With this off here and on Cancel, Enter goes to the apply button.
        preset->setAutoDefault(false);
        preset->setObjectName(QStringLiteral("preset") + QLatin1String(code));
        connect(preset, &QPushButton::clicked, this,
            [this, code = QString::fromLatin1(code)] { m_model->choosePreset(code); });
        presets->addWidget(preset);
        m_presets << preset;
    }
    right->addLayout(presets);
    editor->addLayout(right, 1);
    layout->addLayout(editor);

    m_recursive = new QCheckBox(tr("Apply recursively to folder contents"), this);
    // toggled also fires when refresh() sets the box, but the model then already holds that value
    // and returns without a signal, so nothing loops.
    connect(m_recursive, &QCheckBox::toggled, this, [this](bool on) { m_model->setRecursively(on); });
    layout->addWidget(m_recursive);
    QLabel *note
        = SheetParts::caption(tr("Recursive mode changes every descendant. Symbolic links and server ACL rules "
                                 "may be handled differently by the remote server."),
            this, 0.78);
    note->setWordWrap(true);
    layout->addWidget(note);
    m_error = SheetParts::caption(QString(), this);
    m_error->setObjectName(QStringLiteral("permissionsError"));
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_error->setForegroundRole(QPalette::WindowText);
    ThemedTints::text(*m_error, ColorPalette::rose);
    layout->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    // Created without a label, because refresh() sets one that depends on whether a run is under
    // way.
    m_apply = new QPushButton(this);
    m_apply->setObjectName(QStringLiteral("applyButton"));
    m_apply->setDefault(true);
    connect(m_apply, &QPushButton::clicked, this, [this] { m_model->apply(); });
    buttons->addWidget(m_apply);
    layout->addLayout(buttons);

    SFTPPermissionsModel *source = m_model.get();
    // The four signals share one signature, so their member pointers fit in one list. With the
    // sheet as receiver, Qt drops the connections when it is destroyed, and a run that outlives
    // the sheet reaches no deleted widget.
    for (auto signal : { &SFTPPermissionsModel::modeTextChanged, &SFTPPermissionsModel::recursivelyChanged,
             &SFTPPermissionsModel::isApplyingChanged, &SFTPPermissionsModel::errorTextChanged })
        connect(source, signal, this, &SFTPPermissionsSheet::refresh);
    connect(source, &SFTPPermissionsModel::finishedCleanly, this, &QDialog::accept);
    // Must come after every widget exists, since it uses them all; it gives the boxes, preview,
    // error line and buttons their first state.
    refresh();
}

SFTPPermissionsSheet::~SFTPPermissionsSheet() = default;

// Passes no services, so the model falls back to the shared manager and progress. The callback
// moves into the model, which calls it at the end of a run, even one with errors.
SFTPPermissionsSheet *SFTPPermissionsSheet::present(
    QWidget *window, const QList<FileItem> &items, std::function<void()> onApplied)
{
    auto *sheet = new SFTPPermissionsSheet(SFTPPermissionsModel::create(items, std::move(onApplied)), window);
    ModalSheet::open(*sheet);
    return sheet;
}

// Matches one exact bit: 0400 finds the box for the owner's read bit, while a combined mask such
// as 0600 gives nullptr.
QCheckBox *SFTPPermissionsSheet::bitBox(quint32 mask) const
{
    for (const auto &[bit, box] : m_bits)
        if (bit == mask)
            return box;
    return nullptr;
}

void SFTPPermissionsSheet::refresh()
{
    const std::optional<quint32> mode = m_model->parsedMode();
    const bool applying = m_model->isApplying();
    // Skipped when the text already matches, because setText would move the cursor to the end
    // while the user types in the middle.
    if (m_field->text() != m_model->modeText())
        m_field->setText(m_model->modeText());
    for (const auto &[mask, box] : std::as_const(m_bits))
        box->setChecked(m_model->isBitSet(mask));
    // Without a valid mode the grid is off, since setBit() would start from 0: one click on the
    // owner's read box would make the mode "0400" for all items. Typing a mode or choosing a
    // preset turns the grid on.
    m_grid->setEnabled(mode && !applying);
    m_preview->setText(mode ? posixPermissionString(*mode) : tr("Enter 3–4 octal digits"));
    m_preview->setForegroundRole(mode ? QPalette::WindowText : QPalette::PlaceholderText);
    // The presets don't depend on a valid mode, so they remain a way out of an empty or half-typed
    // text.
    for (QPushButton *preset : std::as_const(m_presets))
        preset->setEnabled(!applying);
    m_recursive->setChecked(m_model->recursively());
    // Offered only when at least one item is a folder, as the option concerns folder contents.
    m_recursive->setEnabled(m_model->containsFolder() && !applying);
    m_error->setVisible(m_model->errorText().has_value());
    m_error->setText(m_model->errorTextValue());
    m_cancel->setEnabled(!applying);
    m_apply->setText(applying ? tr("Applying…") : tr("Apply Permissions"));
    // Mirrors the conditions under which the model's apply() returns silently. Another file
    // operation under way isn't among them: the button stays on, and a click then brings up an
    // error text.
    m_apply->setEnabled(mode && !applying && !m_model->items().isEmpty());
}
