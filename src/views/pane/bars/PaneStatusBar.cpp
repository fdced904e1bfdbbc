/*
 * Shows a pane's counts, search scope, selection, transfer progress and path, and offers the
 * copy-path and view-mode buttons. Signals from the pane run refresh(), which rewrites the whole
 * bar and ends with showPath() and refreshTransfer(); the progress centre's signal runs
 * refreshTransfer() alone. The path label is also cut again on its own resize, caught by
 * eventFilter(). The view buttons only set the mode on the pane, and their tint follows when the
 * pane signals back. The "Copied" state lives in setPathCopied() and its timer, apart from
 * refresh().
 */
#include "views/pane/bars/PaneStatusBar.h"

#include "app/ColorPalette.h"
#include "app/PlainToolTip.h"
#include "app/ThemedTints.h"
#include "commands/Commands.h"
#include "core/BrowsedArchives.h"
#include "core/ProgressCenter.h"
#include "pane/PaneViewModel.h"
#include "views/pane/FilePaneView.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace {

constexpr int statusItemSpacing = 8;
constexpr int transferSpacing = 6;
constexpr int dividerHeight = 12;
constexpr int barWidth = 76;
constexpr int percentWidth = 32;
// Used twice: as the detail label's maximum width and as the width its text is cut to, so the two
// agree.
constexpr int detailMaximumWidth = 140;
constexpr int statusSymbolSize = 13;

QFrame *makeDivider(QWidget *parent)
{
    auto *divider = new QFrame(parent);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(dividerHeight);
    return divider;
}

// In the secondary text colour, taken from the palette as it is drawn: a colour copied at
// construction would stay the old theme's after a switch.
QLabel *makeLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QToolButton *makeStatusButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIconSize(QSize(statusSymbolSize, statusSymbolSize));
    return button;
}

} // namespace

// Members are initialised in the order the class declares them. m_scope and m_transfer therefore
// have to stay declared ahead of the widgets that take them as parent.
PaneStatusBar::PaneStatusBar(FilePaneView &view, ProgressCenter *progress, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_pane(view.vm())
    , m_progress(progress ? *progress : ProgressCenter::shared())
    , m_count(makeLabel(this))
    , m_scope(new QWidget(this))
    , m_scopeSymbol(makeLabel(m_scope))
    , m_scopeText(makeLabel(m_scope))
    , m_selection(makeLabel(this))
    , m_transfer(new QWidget(this))
    , m_bar(new QProgressBar(m_transfer))
    , m_percent(makeLabel(m_transfer))
    , m_spinner(new QProgressBar(m_transfer))
    , m_transferText(makeLabel(m_transfer))
    , m_detail(makeLabel(m_transfer))
    , m_path(makeLabel(this))
    , m_copyPath(makeStatusButton(this))
    , m_list(makeStatusButton(this))
    , m_icons(makeStatusButton(this))
    , m_gallery(makeStatusButton(this))
{
    // Set on the bar itself so that its child labels and buttons inherit the size: a 10 point font
    // becomes 8.5. m_percent gets its own font below, built from this one to keep the same size.
    QFont caption = font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    setFont(caption);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 4, 12, 4);
    layout->setSpacing(statusItemSpacing);
    layout->addWidget(m_count);
    auto *scopeLayout = new QHBoxLayout(m_scope);
    scopeLayout->setContentsMargins(0, 0, 0, 0);
    scopeLayout->setSpacing(4);
    scopeLayout->addWidget(m_scopeSymbol);
    scopeLayout->addWidget(m_scopeText);
    layout->addWidget(m_scope);
    layout->addWidget(m_selection);

    auto *transferLayout = new QHBoxLayout(m_transfer);
    transferLayout->setContentsMargins(0, 0, 0, 0);
    transferLayout->setSpacing(transferSpacing);
    auto *symbol = new QLabel(m_transfer);
    ThemedTints::symbol(
        *symbol, QStringLiteral("arrow.up.arrow.down.circle.fill"), statusSymbolSize, ColorPalette::teal);
    // Steps of a tenth of a percent, so the bar moves more finely than the whole percentage beside
    // it. refreshTransfer() scales by the same 1000.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedSize(barWidth, 6);
    QPalette tint = m_bar->palette();
    tint.setColor(QPalette::Highlight, ColorPalette::teal);
    m_bar->setPalette(tint);
    QFont digits = caption;
    digits.setWeight(QFont::DemiBold);
    digits.setStyleHint(QFont::Monospace);
    m_percent->setFont(digits);
    // A fixed width keeps the items after it from shifting as the number goes from one digit to
    // three.
    m_percent->setFixedWidth(percentWidth);
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_percent->setForegroundRole(QPalette::WindowText);
    m_spinner->setRange(0, 0); // busy: an indeterminate indicator
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(28, 6);
    m_transferText->setText(tr("Transferring…"));
    m_detail->setMaximumWidth(detailMaximumWidth);
    // The order of this list is the order on screen. The element type is spelled out because the
    // pointers are of different widget classes.
    for (QWidget *item : std::initializer_list<QWidget *> {
             makeDivider(m_transfer), symbol, m_bar, m_percent, m_spinner, m_transferText, m_detail })
        transferLayout->addWidget(item);
    layout->addWidget(m_transfer);

    // The path takes the room left and is cut in the middle to fit it, again whenever that room
    // changes: the count, the selection and the copy button's "Copied" take from it without the
    // bar changing size. A text wider than the label would run on under the button.
    m_path->installEventFilter(this);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Ignored keeps the text's own width out of the layout. Otherwise a long path would ask for
    // more room, and each newly cut text would change the width it had just been cut to.
    m_path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_path->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_path, 1);
    m_copyPath->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(m_copyPath);
    layout->addWidget(makeDivider(this));
    m_list->setToolTip(tr("List view"));
    m_list->setAccessibleName(tr("List view"));
    layout->addWidget(m_list);
    m_icons->setToolTip(tr("Icon view"));
    m_icons->setAccessibleName(tr("Icon view"));
    layout->addWidget(m_icons);
    m_gallery->setToolTip(tr("Gallery view"));
    m_gallery->setAccessibleName(tr("Gallery view"));
    layout->addWidget(m_gallery);

    connect(m_copyPath, &QToolButton::clicked, this, &PaneStatusBar::copyPath);
    connect(m_list, &QToolButton::clicked, this, [this] { m_pane.setViewMode(ViewMode::list); });
    connect(m_icons, &QToolButton::clicked, this, [this] { m_pane.setViewMode(ViewMode::icons); });
    // The gallery brings the info panel back even when the user had hidden it.
    connect(m_gallery, &QToolButton::clicked, this, [this] {
        m_pane.setViewMode(ViewMode::gallery);
        m_pane.setShowInfoPanel(true);
    });
    // The braces need one common element type, so a signal with a different signature has to be
    // connected separately.
    for (auto signal :
        { &PaneViewModel::itemsChanged, &PaneViewModel::selectionChanged, &PaneViewModel::currentURLChanged,
            &PaneViewModel::viewModeChanged, &PaneViewModel::searchFieldsChanged, &PaneViewModel::showingThisPCChanged,
            &PaneViewModel::entriesSoFarChanged, &PaneViewModel::disconnectedServerChanged })
        connect(&m_pane, signal, this, &PaneStatusBar::refresh);
    connect(&m_progress, &ProgressCenter::changed, this, &PaneStatusBar::refreshTransfer);
    // Gives the copy button its resting symbol, help and name; refresh() only enables or disables
    // that button.
    setPathCopied(false);
    refresh();
}

int PaneStatusBar::percentOf(double fraction)
{
    return int(std::lround(fraction * 100));
}

QString PaneStatusBar::displayedPath() const
{
    // Tested first, so on This PC neither the selection nor the last folder reaches the path
    // label.
    if (m_pane.showingThisPC())
        return tr("This PC");
    if (const std::optional<FileItem> selected = m_pane.firstSelectedItem())
        return BrowsedArchives::shownPath(selected->url());
    return BrowsedArchives::shownPath(m_pane.currentURL());
}

void PaneStatusBar::refresh()
{
    // This PC lists no folder: what the pane last listed is not counted. Nor is a server's folder
    // while the server is not connected: it is not empty, only unknown.
    const bool onFolder = !m_pane.showingThisPC();
    const qsizetype count = m_pane.items().size();
    m_count->setVisible(onFolder && !m_pane.disconnectedServer());
    // An active search wins over loading: its results are counted even while entries are still
    // being read. The text is also kept up to date while the label is hidden.
    if (m_pane.hasActiveSearch())
        m_count->setText(tr("%n result(s)", nullptr, int(count)));
    else if (m_pane.showsEntriesSoFar())
        m_count->setText(tr("Loading… %n item(s) so far", nullptr, int(m_pane.entriesReadSoFar())));
    else
        m_count->setText(tr("%n item(s)", nullptr, int(count)));
    m_scope->setVisible(onFolder && m_pane.hasActiveSearch());
    const bool subfolders = m_pane.searchScope() == SearchScope::subfolders;
    // Kept as a member because a label's pixmap cannot tell which symbol it shows; scopeSymbol()
    // returns this name.
    m_scopeSymbolName = subfolders ? QStringLiteral("folder.badge.gearshape") : QStringLiteral("folder");
    ThemedTints::symbol(*m_scopeSymbol, m_scopeSymbolName, statusSymbolSize, QPalette::PlaceholderText);
    m_scopeText->setText(subfolders ? tr("Including subfolders") : tr("This folder"));
    const qsizetype selected = m_pane.selectionCount();
    m_selection->setVisible(onFolder && selected > 0);
    m_selection->setText(tr("|  %1 selected").arg(selected));
    // Drawn again in the colours of each theme the user switches to.
    const auto tint = [this](ViewMode mode) {
        // Both arms are wrapped in SymbolColor so that the conditional has a single type, whether
        // it picks a fixed colour or a palette role.
        return m_pane.viewMode() == mode ? ThemedTints::SymbolColor(ColorPalette::indigo)
                                         : ThemedTints::SymbolColor(QPalette::PlaceholderText);
    };
    ThemedTints::symbol(*m_list, QStringLiteral("list.bullet"), tint(ViewMode::list));
    ThemedTints::symbol(*m_icons, QStringLiteral("square.grid.2x2"), tint(ViewMode::icons));
    ThemedTints::symbol(*m_gallery, QStringLiteral("photo.on.rectangle.angled"), tint(ViewMode::gallery));
    m_copyPath->setEnabled(onFolder);
    showPath();
    // Showing or hiding the indicator changes the room left for the path; the label's resize then
    // brings showPath() in again through eventFilter().
    refreshTransfer();
}

void PaneStatusBar::refreshTransfer()
{
    // The progress centre is shared by default and may be busy on behalf of another pane, so a
    // running operation alone is not enough: this pane has to be on a remote location too.
    const bool shown = !m_pane.showingThisPC() && m_pane.isRemoteLocation() && m_progress.isRunning();
    m_transfer->setVisible(shown);
    if (!shown)
        return;
    // Without a value the total is unknown: the bar and percentage give way to the spinner and its
    // text, and neither number is touched.
    const std::optional<double> fraction = m_progress.fraction();
    m_bar->setVisible(fraction.has_value());
    m_percent->setVisible(fraction.has_value());
    m_spinner->setVisible(!fraction);
    m_transferText->setVisible(!fraction);
    if (fraction) {
        // A fraction of 0.4567 sets the bar to 457 and the text to 46%. The clamp matters because
        // QProgressBar ignores a value outside its range, which would leave the bar at its
        // previous position.
        m_bar->setValue(int(std::lround(std::clamp(*fraction, 0.0, 1.0) * 1000)));
        m_percent->setText(tr("%1%").arg(percentOf(*fraction)));
    }
    const QString detail = m_progress.detail().value_or(QString());
    m_detail->setVisible(!detail.isEmpty());
    m_detail->setText(m_detail->fontMetrics().elidedText(detail, Qt::ElideMiddle, detailMaximumWidth));
    m_transfer->setToolTip(plainToolTip(m_progress.label().value_or(tr("SFTP transfer in progress"))));
}

void PaneStatusBar::showPath()
{
    const QString path = displayedPath();
    m_path->setToolTip(plainToolTip(path));
    // The contents rectangle leaves out the label's margins. Before the layout has given the label
    // a size the width may be zero, so at least one pixel is used.
    const int room = std::max(m_path->contentsRect().width(), 1);
    m_path->setText(m_path->fontMetrics().elidedText(path, Qt::ElideMiddle, room));
}

bool PaneStatusBar::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends the resize event after the geometry is set, so showPath() already measures the new
    // width. The event is passed on afterwards, not swallowed.
    if (watched == m_path && event->type() == QEvent::Resize)
        showPath();
    return QWidget::eventFilter(watched, event);
}

void PaneStatusBar::copyPath()
{
    Commands::run(CommandID::copyPath, m_view.commandContext());
    // With clicks at 0 and 1000 ms, the first timer restores the button at 1600 ms, 600 ms after
    // the second click; the second timer, at 2600 ms, finds it already restored. The bar is the
    // timer's context object, so a bar destroyed in the meantime gets no call.
    setPathCopied(true);
    // Each click ends its own confirmation; a later click does not extend an earlier one.
    QTimer::singleShot(copiedDuration, this, [this] { setPathCopied(false); });
}

void PaneStatusBar::setPathCopied(bool copied)
{
    // The button is wider while it reads "Copied"; the path label shrinks by that much and is cut
    // again by its resize.
    m_isPathCopied = copied;
    if (copied) {
        ThemedTints::symbol(*m_copyPath, QStringLiteral("checkmark"), ColorPalette::green);
        ThemedTints::text(*m_copyPath, ColorPalette::green);
    } else {
        ThemedTints::symbol(*m_copyPath, QStringLiteral("doc.on.clipboard"), QPalette::PlaceholderText);
        ThemedTints::plainText(*m_copyPath);
    }
    m_copyPath->setText(copied ? tr("Copied") : QString());
    m_copyPath->setToolButtonStyle(copied ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    m_copyPath->setToolTip(copied ? tr("Path copied") : tr("Copy path"));
    // Reads back the help text set on the line above, so it has to stay after it.
    m_copyPath->setAccessibleName(m_copyPath->toolTip());
}

#include "moc_PaneStatusBar.cpp"
