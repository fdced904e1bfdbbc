/*
 * Works out new names for a list of items and lets the user tune the rule against a live preview.
 * BatchRenameRule is the pure part: proposedName() builds one name, plan() lists them all and
 * changes() keeps those that differ. BatchRenameSheet owns a rule and the items; each edit writes
 * one field of the rule and calls refresh(), which redraws the preview and the Rename button.
 * apply() computes the changes afresh, hands them to the callback once and closes the sheet. The
 * sheet itself renames nothing.
 */
#include "views/pane/dialogs/BatchRenameSheet.h"

#include "app/Symbols.h"
#include "platform/PathNames.h"
#include "views/window/SheetParts.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int sheetWidth = 520;
constexpr int sheetInset = 20;
constexpr int sheetPartSpacing = 12;
constexpr int previewHeight = 180;
constexpr int baseNameWidth = 160;
constexpr int maximumStart = 9999;
constexpr int maximumDigits = 4;

// This order is used as button ids, as page numbers in buildModeFields() and, through the cast in
// modeButton(), as enumerator values. A new or moved mode has to take the same place in all of
// them.
const BatchRenameRule::Mode allModes[]
    = { BatchRenameRule::Mode::replace, BatchRenameRule::Mode::addText, BatchRenameRule::Mode::sequence };

// The extension is held without its dot; it is empty when the whole name counts as the stem.
struct NameParts {
    QString stem;
    QString extension;
};

NameParts split(const FileItem &item)
{
    // A folder's name has no extension to protect: "v1.2" stays whole, so a rule can change the
    // part after the dot and a number is not followed by ".2".
    if (item.isBrowsableFolder())
        return { item.name, {} };
    const QString extension = PathNames::extension(item.name);
    if (extension.isEmpty())
        return { item.name, {} };
    // The extra 1 is the dot: "photo.jpg" has 9 characters, less 3 and 1 leaves the 5 of "photo".
    return { item.name.left(item.name.size() - extension.size() - 1), extension };
}

// A row of exclusive, checkable buttons: the segmented control of the sheet.
QButtonGroup *segments(const QStringList &titles, QWidget *parent, QHBoxLayout *row)
{
    auto *group = new QButtonGroup(parent);
    group->setExclusive(true);
    row->setSpacing(0);
    for (qsizetype index = 0; index < titles.size(); ++index) {
        auto *button = new QToolButton(parent);
        button->setText(QString(titles.at(index)).replace(QLatin1Char('&'), QStringLiteral("&&"))); // no mnemonic
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // The id is the position in the titles; the click handlers read it as an index.
        group->addButton(button, int(index));
        row->addWidget(button);
    }
    // Needs at least one title. setChecked() does not emit idClicked, so no handler runs here, and
    // the first segment has to agree with the value the rule starts with.
    group->button(0)->setChecked(true);
    return group;
}

QLabel *arrow(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(Symbols::pixmap(QStringLiteral("arrow.right"), 12,
        parent->palette().color(QPalette::PlaceholderText), parent->devicePixelRatioF()));
    return label;
}

} // namespace

QString BatchRenameRule::rawValue(Mode mode)
{
    switch (mode) {
    case Mode::replace:
        return BatchRenameSheet::tr("Find & Replace");
    case Mode::addText:
        return BatchRenameSheet::tr("Add Text");
    case Mode::sequence:
        // Leaves the switch for the return below it, so the function returns a title on every
        // path.
        break;
    }
    return BatchRenameSheet::tr("Name & Number");
}

std::optional<BatchRenameRule::Mode> BatchRenameRule::fromRawValue(const QString &text)
{
    for (Mode mode : allModes) {
        // Compares with the translated titles, so the text has to match one of them exactly, in
        // the language now in use.
        if (rawValue(mode) == text)
            return mode;
    }
    return std::nullopt;
}

// The index is the item's position in the whole list and matters only for numbering. The modes
// change the stem alone; a file's extension is put back at the end, so finding "jpg" leaves the
// ".jpg" of "a.jpg" as it is.
QString BatchRenameRule::proposedName(const FileItem &item, qsizetype index) const
{
    const NameParts parts = split(item);
    QString stem = parts.stem;
    switch (mode) {
    case Mode::replace:
        // Replacing an empty string would insert the replacement around every character, so an
        // empty search leaves the name alone.
        if (!findText.isEmpty())
            stem.replace(findText, replaceText, Qt::CaseSensitive);
        break;
    case Mode::addText:
        if (!addText.isEmpty())
            stem = addAsSuffix ? stem + addText : addText + stem;
        break;
    case Mode::sequence: {
        // With start 1, 3 digits and index 2 the number is "003", and base name "Trip" gives
        // "Trip-003". The digits are a minimum width: start 9999 at index 1 gives "10000" in full.
        // The sum is made in 64 bits so that a large start cannot overflow an int.
        const QString number
            = QStringLiteral("%1").arg(qint64(startNumber) + index, qMax(1, digits), 10, QLatin1Char('0'));
        stem = baseName.isEmpty() ? number : baseName + QLatin1Char('-') + number;
        break;
    }
    }
    return parts.extension.isEmpty() ? stem : stem + QLatin1Char('.') + parts.extension;
}

// Holds one entry per item in the same order, unchanged names included; refresh() pairs rows,
// items and entries by index.
RenamePlan BatchRenameRule::plan(const QList<FileItem> &items) const
{
    RenamePlan entries;
    entries.reserve(items.size());
    for (qsizetype index = 0; index < items.size(); ++index)
        entries.append({ items.at(index).url(), proposedName(items.at(index), index) });
    return entries;
}

// Unchanged items are left out but still use up their number. For "1.txt" and "b.txt", with start
// 1, one digit and no base name, the result is the second item alone, as "2.txt".
RenamePlan BatchRenameRule::changes(const QList<FileItem> &items) const
{
    RenamePlan changed;
    for (qsizetype index = 0; index < items.size(); ++index) {
        const QString name = proposedName(items.at(index), index);
        if (name != items.at(index).name)
            changed.append({ items.at(index).url(), name });
    }
    return changed;
}

BatchRenameSheet::BatchRenameSheet(
    QList<FileItem> items, std::function<void(const RenamePlan &)> onApply, QWidget *parent)
    : QDialog(parent)
    , m_items(std::move(items))
    , m_onApply(std::move(onApply))
{
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(sheetInset, sheetInset, sheetInset, sheetInset);
    layout->setSpacing(sheetPartSpacing);

    m_title = SheetParts::label(
        tr("Batch Rename — %n items", nullptr, int(m_items.size())), TextStyle::headline, QFont::DemiBold, false, this);
    setWindowTitle(m_title->text());
    layout->addWidget(m_title);

    auto *modeRow = new QHBoxLayout;
    QStringList titles;
    for (BatchRenameRule::Mode mode : allModes)
        titles << BatchRenameRule::rawValue(mode);
    m_modes = segments(titles, this, modeRow);
    modeRow->addStretch(1);
    layout->addLayout(modeRow);
    layout->addWidget(buildModeFields());
    layout->addWidget(SheetParts::divider(this));

    m_preview = new QTreeWidget(this);
    m_preview->setColumnCount(3);
    m_preview->setHeaderHidden(true);
    m_preview->setRootIsDecorated(false);
    m_preview->setUniformRowHeights(true);
    m_preview->setSelectionMode(QAbstractItemView::NoSelection);
    m_preview->setFocusPolicy(Qt::NoFocus);
    m_preview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_preview->setFont(TextStyles::font(TextStyle::caption));
    m_preview->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_preview->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_preview->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_preview->setFixedHeight(previewHeight);
    m_preview->setStyleSheet(
        QStringLiteral("QTreeWidget { border: 1px solid rgba(128, 128, 128, 77); border-radius: 6px; }"));
    layout->addWidget(m_preview);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    // Without this, Cancel would become the default button on taking the keyboard focus, and
    // Return would close the sheet instead of renaming.
    cancel->setAutoDefault(false);
    m_rename = new QPushButton(this);
    m_rename->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_rename);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_rename, &QPushButton::clicked, this, &BatchRenameSheet::apply);
    // The id picks both the rule's mode and the page of fields. What was typed on the other pages
    // stays in the rule and is used again when the user switches back.
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) {
        m_rule.mode = allModes[id];
        m_fields->setCurrentIndex(id);
        refresh();
    });
    // Comes last because refresh() writes to m_preview and m_rename, which have to exist by then.
    refresh();
}

QWidget *BatchRenameSheet::buildModeFields()
{
    // Pages are added in the order of allModes, since the mode buttons select them by index.
    m_fields = new QStackedWidget(this);

    auto *replace = new QWidget(m_fields);
    auto *replaceRow = new QHBoxLayout(replace);
    replaceRow->setContentsMargins(0, 0, 0, 0);
    m_find = new QLineEdit(replace);
    m_find->setPlaceholderText(tr("Find"));
    m_replace = new QLineEdit(replace);
    m_replace->setPlaceholderText(tr("Replace with"));
    replaceRow->addWidget(m_find, 1);
    replaceRow->addWidget(arrow(replace));
    replaceRow->addWidget(m_replace, 1);
    m_fields->addWidget(replace);

    auto *add = new QWidget(m_fields);
    auto *addRow = new QHBoxLayout(add);
    addRow->setContentsMargins(0, 0, 0, 0);
    m_addText = new QLineEdit(add);
    m_addText->setPlaceholderText(tr("Text to add"));
    addRow->addWidget(m_addText, 1);
    auto *placeRow = new QHBoxLayout;
    QButtonGroup *place = segments({ tr("Before name"), tr("After name") }, add, placeRow);
    m_after = place->button(1);
    addRow->addLayout(placeRow);
    m_fields->addWidget(add);

    auto *sequence = new QWidget(m_fields);
    auto *sequenceRow = new QHBoxLayout(sequence);
    sequenceRow->setContentsMargins(0, 0, 0, 0);
    sequenceRow->setSpacing(16);
    m_baseName = new QLineEdit(m_rule.baseName, sequence);
    m_baseName->setPlaceholderText(tr("Base name"));
    m_baseName->setFixedWidth(baseNameWidth);
    m_start = new QSpinBox(sequence);
    // The range comes before the value: a spin box clamps to its current range, which by default
    // ends at 99.
    m_start->setRange(0, maximumStart);
    m_start->setValue(m_rule.startNumber);
    m_start->setPrefix(tr("Start: "));
    m_digits = new QSpinBox(sequence);
    m_digits->setRange(1, maximumDigits);
    m_digits->setValue(m_rule.digits);
    m_digits->setPrefix(tr("Digits: "));
    sequenceRow->addWidget(m_baseName);
    sequenceRow->addWidget(m_start);
    sequenceRow->addWidget(m_digits);
    sequenceRow->addStretch(1);
    m_fields->addWidget(sequence);

    // Makes a handler for one text field: the pointer to member says which string of the rule to
    // overwrite. It is captured by value because the handler outlives this function.
    const auto edited = [this](QString BatchRenameRule::*field) {
        return [this, field](const QString &text) {
            m_rule.*field = text;
            refresh();
        };
    };
    // Connected only after the fields hold their starting values. The constructor has not yet made
    // the preview and the Rename button, so a change signal from setValue() above would run
    // refresh() too early.
    connect(m_find, &QLineEdit::textChanged, this, edited(&BatchRenameRule::findText));
    connect(m_replace, &QLineEdit::textChanged, this, edited(&BatchRenameRule::replaceText));
    connect(m_addText, &QLineEdit::textChanged, this, edited(&BatchRenameRule::addText));
    connect(m_baseName, &QLineEdit::textChanged, this, edited(&BatchRenameRule::baseName));
    connect(place, &QButtonGroup::idClicked, this, [this](int id) {
        m_rule.addAsSuffix = id == 1;
        refresh();
    });
    connect(m_start, &QSpinBox::valueChanged, this, [this](int value) {
        m_rule.startNumber = value;
        refresh();
    });
    connect(m_digits, &QSpinBox::valueChanged, this, [this](int value) {
        m_rule.digits = value;
        refresh();
    });
    return m_fields;
}

qsizetype BatchRenameSheet::changedCount() const
{
    return m_rule.changes(m_items).size();
}

QAbstractButton *BatchRenameSheet::modeButton(BatchRenameRule::Mode mode) const
{
    return m_modes->button(int(mode));
}

QString BatchRenameSheet::title() const
{
    return m_title->text();
}

void BatchRenameSheet::refresh()
{
    const RenamePlan plan = m_rule.plan(m_items);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    const QColor primary = palette().color(QPalette::Text);
    QFont changedFont = TextStyles::font(TextStyle::caption, QFont::DemiBold);
    QFont sameFont = TextStyles::font(TextStyle::caption);
    const QIcon arrowIcon = Symbols::icon(QStringLiteral("arrow.right"), secondary, 9);
    // Painting is held back until all rows are written, so a long list is repainted once per edit
    // and not row by row.
    m_preview->setUpdatesEnabled(false);
    // Rows are kept and rewritten: only a change of the item count adds or removes any.
    while (m_preview->topLevelItemCount() > plan.size())
        delete m_preview->takeTopLevelItem(m_preview->topLevelItemCount() - 1);
    qsizetype changed = 0;
    for (qsizetype index = 0; index < plan.size(); ++index) {
        QTreeWidgetItem *row = m_preview->topLevelItem(int(index));
        // topLevelItem() returns null past the last row, which is how missing rows are found. The
        // old name and the arrow are written just here, because the items stay the same while the
        // sheet is open.
        if (!row) {
            row = new QTreeWidgetItem(m_preview);
            row->setText(0, m_items.at(index).name);
            row->setForeground(0, secondary);
            row->setIcon(1, arrowIcon);
        }
        // The same test as in changes(), so the number on the Rename button matches what apply()
        // hands over.
        const bool differs = plan.at(index).newName != m_items.at(index).name;
        changed += differs ? 1 : 0;
        row->setText(2, plan.at(index).newName);
        row->setFont(2, differs ? changedFont : sameFont);
        row->setForeground(2, differs ? primary : secondary);
    }
    m_preview->setUpdatesEnabled(true);
    m_rename->setText(tr("Rename %n items", nullptr, int(changed)));
    // With nothing to change the button is disabled; apply() makes the same check for itself.
    m_rename->setEnabled(changed > 0);
}

void BatchRenameSheet::apply()
{
    if (m_applied)
        return;
    const RenamePlan changed = m_rule.changes(m_items);
    if (changed.isEmpty())
        return;
    // Set ahead of the callback, so a second click that arrives while the callback runs cannot
    // hand the plan over twice.
    m_applied = true;
    // Runs while the sheet is still open; accept() closes it afterwards. The callback must not be
    // empty, since calling an empty std::function throws.
    m_onApply(changed);
    accept();
}

#include "moc_BatchRenameSheet.cpp"
