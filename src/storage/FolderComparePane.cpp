/*
 * Builds the compare tool's widgets once and afterwards only refreshes them from the model. Clicks
 * go to the model as a chosen folder, a comparison or a copy, and nothing on screen changes until
 * the model's signals come back to showFolders and showState, which read the current values
 * afresh. Both write through pointers that buildHeader and buildSummary fill, so the constructor
 * has to run these builders, and create the stacked pages, before the first refresh.
 */
#include "storage/FolderComparePane.h"

#include "app/ColorPalette.h"
#include "app/Materials.h"
#include "app/ThemeManager.h"
#include "app/ThemedTints.h"
#include "core/SFTPAddress.h"
#include "storage/FolderCompareModel.h"
#include "storage/FolderCompareRows.h"
#include "storage/StorageViewParts.h"
#include "views/common/FileChooser.h"
#include "views/window/SheetParts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int countCardWidth = 76;
// Also the card's inner margin on all four sides, so a change of the rounding moves the texts and
// the card's height too.
constexpr int folderCardRadius = 9;

// A folder's path as the card shows it: a server folder without its scheme and server.
QString shownPath(const QUrl &folder)
{
    // An empty URL has no file scheme, so it takes the server branch as well.
    return folder.isLocalFile() ? folder.toLocalFile() : SFTPAddress::serverPath(folder);
}

// The zero is a placeholder until showState writes the model's count.
QLabel *countLabel(const QColor &tint, QWidget *parent)
{
    QLabel *value = SheetParts::label(QStringLiteral("0"), TextStyle::headline, QFont::DemiBold, false, parent);
    ThemedTints::text(*value, tint);
    return value;
}

} // namespace

FolderCard::FolderCard(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
    , m_path(new ElidedLabel(Qt::ElideMiddle, this))
{
    // paintEvent draws no text, so the title is seen only through the heading label below; the
    // button's own text and accessible name carry it for everything else.
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(folderCardRadius, folderCardRadius, folderCardRadius, folderCardRadius);
    layout->setSpacing(2);
    QLabel *heading = SheetParts::label(title, TextStyle::caption, QFont::Normal, true, this);
    // The labels cover much of the card. Letting the mouse through makes presses and hovering land
    // on the button itself, wherever on the card the pointer is.
    heading->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_path->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(heading);
    layout->addWidget(m_path);
}

void FolderCard::setPath(const QString &path)
{
    m_path->setText(path);
}

QString FolderCard::path() const
{
    return m_path->text();
}

void FolderCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a pixel in on each side: on a card 200 wide the outline runs from 0.5 to 199.5, so the
    // 1.5 wide focus line centred on it loses only a quarter pixel at the widget's edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), folderCardRadius, folderCardRadius);
    const bool dark = ThemeManager::shared().isDark();
    painter.fillPath(shape, Materials::regular(dark));
    // A pressed card is usually under the mouse too; the press wins and gets the stronger tint,
    // 0.12 instead of 0.06.
    if (isDown() || underMouse())
        painter.fillPath(shape, Materials::primary(dark, isDown() ? 0.12 : 0.06));
    // Drawn after the fills, which would otherwise cover the inner half of the line.
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.drawPath(shape);
    }
}

FolderComparePane::FolderComparePane(FolderCompareModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(buildSummary());
    layout->addWidget(SheetParts::divider(this));

    m_states = new QStackedWidget(this);
    m_empty = new StorageEmptyState(tr("Compare Two Folders"), QStringLiteral("arrow.left.arrow.right"),
        tr("Compare file names, sizes and modification dates before safely copying missing items."), this);
    m_rows = new FolderCompareRows(m_model, this);
    m_list = new QListView(this);
    m_list->setModel(m_rows);
    m_list->setItemDelegate(new FolderCompareRowDelegate(m_list));
    // Lets the view measure one row and use that size for the whole list, which keeps long results
    // quick to lay out. It holds only as long as the delegate's sizeHint does not depend on the
    // index.
    m_list->setUniformItemSizes(true);
    // The rows are for reading: copying works on all missing items of a side, not on a selection,
    // so the list takes neither selection nor keyboard focus.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_states->addWidget(m_empty);
    // With the rows' own padding, the dots and the status titles line up with the counts above.
    m_states->addWidget(StorageViewParts::insetSideways(m_list, 10));
    layout->addWidget(m_states, 1);

    connect(&m_model, &FolderCompareModel::leftURLChanged, this, &FolderComparePane::showFolders);
    connect(&m_model, &FolderCompareModel::rightURLChanged, this, &FolderComparePane::showFolders);
    // The four signals share one signature, which is what lets them stand in a single braced list.
    for (auto signal : { &FolderCompareModel::itemsChanged, &FolderCompareModel::isComparingChanged,
             &FolderCompareModel::isSyncingChanged, &FolderCompareModel::showsIdenticalChanged })
        connect(&m_model, signal, this, &FolderComparePane::showState);
    // The connections report only later changes, so what the model already holds has to be shown
    // by hand.
    showFolders();
    showState();
}

QWidget *FolderComparePane::buildHeader()
{
    auto *header = new RoundedPanel(0, this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    m_leftCard = new FolderCard(tr("Left folder"), header);
    connect(m_leftCard, &FolderCard::clicked, this, [this] { choose(true); });
    row->addWidget(m_leftCard, 1);
    row->addWidget(
        StorageViewParts::symbol(QStringLiteral("arrow.left.arrow.right"), 18, ColorPalette::indigo, header));
    m_rightCard = new FolderCard(tr("Right folder"), header);
    connect(m_rightCard, &FolderCard::clicked, this, [this] { choose(false); });
    row->addWidget(m_rightCard, 1);
    // Made without a text because showState sets it, switching between the idle and the running
    // wording.
    m_compare = new QPushButton(header);
    ThemedTints::symbol(*m_compare, QStringLiteral("arrow.triangle.2.circlepath"), QPalette::ButtonText);
    m_compare->setDefault(true);
    connect(m_compare, &QPushButton::clicked, &m_model, &FolderCompareModel::startComparison);
    row->addWidget(m_compare);
    return header;
}

QWidget *FolderComparePane::buildSummary()
{
    auto *summary = new QWidget(this);
    auto *row = new QHBoxLayout(summary);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    // The left side's counterpart of "Right only" is ours to word.
    const std::pair<QString, CompareStatus> cards[] = {
        { tr("Left only"), CompareStatus::onlyLeft },
        { tr("Right only"), CompareStatus::onlyRight },
        { tr("Different"), CompareStatus::different },
        { tr("Same"), CompareStatus::identical },
    };
    // The index is the only link between a label and its status, so the order of cards has to
    // match the statuses in showState and the order that count(index) promises.
    for (int index = 0; index < 4; ++index) {
        auto *card = new QWidget(summary);
        card->setFixedWidth(countCardWidth);
        auto *texts = new QVBoxLayout(card);
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(2);
        texts->addWidget(SheetParts::label(cards[index].first, TextStyle::caption, QFont::Normal, true, card));
        m_counts[index] = countLabel(CompareStatuses::color(cards[index].second), card);
        // The raw value, such as "onlyLeft", is the same in every language, so the label can be
        // found by name whatever its caption says.
        m_counts[index]->setObjectName(CompareStatuses::rawValue(cards[index].second));
        texts->addWidget(m_counts[index]);
        row->addWidget(card);
    }
    row->addStretch(1);
    m_showIdentical = new QCheckBox(tr("Show identical"), summary);
    m_showIdentical->setFont(TextStyles::font(TextStyle::caption));
    // The change comes back through showState, which calls setChecked with the same value; a
    // checkbox emits nothing for that, so the round trip ends there.
    connect(m_showIdentical, &QCheckBox::toggled, &m_model, &FolderCompareModel::setShowsIdentical);
    row->addWidget(m_showIdentical);
    m_copyRight = new QPushButton(tr("Copy missing to Right"), summary);
    // Inside a dialog push buttons become auto-default, and a focused one would take Return from
    // Compare. Both copy buttons opt out.
    m_copyRight->setAutoDefault(false);
    // The signal carries the button's checked state, which is false for a plain button, so a
    // direct connection would pass that as the direction.
    connect(m_copyRight, &QPushButton::clicked, this, [this] { m_model.copyMissing(true); });
    row->addWidget(m_copyRight);
    m_copyLeft = new QPushButton(tr("Copy missing to Left"), summary);
    m_copyLeft->setAutoDefault(false);
    connect(m_copyLeft, &QPushButton::clicked, this, [this] { m_model.copyMissing(false); });
    row->addWidget(m_copyLeft);
    return summary;
}

void FolderComparePane::choose(bool left)
{
    const QUrl &start = left ? m_model.leftURL() : m_model.rightURL();
    FileChooser::open(this,
        { .pick = FileChooser::Pick::folder,
            .title = tr("Choose a folder to compare"),
            .acceptLabel = tr("Choose"),
            .start = start.isLocalFile() ? start.toLocalFile() : QString() },
        [model = QPointer(&m_model), left](const FileChooser::Choice &choice) {
            // The choice arrives in a callback, when the model may already be gone; the pointer is
            // then null and the choice is dropped. The pane itself is not captured, so it need not
            // outlive the chooser.
            if (model)
                model->setFolder(left, choice.url());
        });
}

bool FolderComparePane::showsEmptyState() const
{
    return m_states->currentWidget() == m_empty;
}

void FolderComparePane::showFolders()
{
    m_leftCard->setPath(shownPath(m_model.leftURL()));
    m_rightCard->setPath(shownPath(m_model.rightURL()));
}

void FolderComparePane::showState()
{
    // A comparison may not start during another one or during a copy.
    const bool busy = m_model.isComparing() || m_model.isSyncing();
    m_compare->setText(m_model.isComparing() ? tr("Comparing…") : tr("Compare"));
    m_compare->setEnabled(!busy);
    const CompareStatus statuses[]
        = { CompareStatus::onlyLeft, CompareStatus::onlyRight, CompareStatus::different, CompareStatus::identical };
    // Counted over the whole result, so identical items show up here even while the list hides
    // them.
    for (int index = 0; index < 4; ++index)
        m_counts[index]->setText(StorageViewParts::count(m_model.count(statuses[index])));
    m_showIdentical->setChecked(m_model.showsIdentical());
    // Each button depends on the side it copies from: with three items only on the left and none
    // only on the right, copying to the right is enabled and copying to the left is not.
    m_copyRight->setEnabled(!m_model.isSyncing() && m_model.count(CompareStatus::onlyLeft) > 0);
    m_copyLeft->setEnabled(!m_model.isSyncing() && m_model.count(CompareStatus::onlyRight) > 0);
    // The page in the stack is the inset wrapper around the list, hence its parent. The test uses
    // all items, not the visible ones: two equal folders with identical items hidden give a list
    // without rows, not the empty state. A running comparison shows the list page even before it
    // has items.
    m_states->setCurrentWidget(m_model.items().isEmpty() && !m_model.isComparing() ? m_empty : m_list->parentWidget());
}
