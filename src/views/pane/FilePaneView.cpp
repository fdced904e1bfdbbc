#include "views/pane/FilePaneView.h"

#include "app/AppTheme.h"
#include "app/AppearanceSettings.h"
#include "app/ColorPalette.h"
#include "app/ThemeManager.h"
#include "core/FavoritesStore.h"
#include "core/FileTagStore.h"
#include "pane/FolderHoverPreviewStore.h"
#include "pane/PaneSelection.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "pane/gallery/GalleryItems.h"
#include "pane/search/RecentSearchesStore.h"
#include "platform/DetachedTask.h"
#include "views/common/ModalSheet.h"
#include "views/pane/FileSharing.h"
#include "views/pane/NewFileTemplate.h"
#include "views/pane/PaneMenus.h"
#include "views/pane/ServerNotConnectedView.h"
#include "views/pane/bars/CommandButton.h"
#include "views/pane/bars/PaneCommandBar.h"
#include "views/pane/bars/PaneNavigationRow.h"
#include "views/pane/bars/PaneStatusBar.h"
#include "views/pane/dialogs/BatchRenameSheet.h"
#include "views/pane/dialogs/PaneConfirmationDialogs.h"
#include "views/pane/dialogs/PanePrompt.h"
#include "views/pane/gallery/GalleryView.h"
#include "views/pane/items/ColumnsBrowser.h"
#include "views/pane/items/FileListModel.h"
#include "views/pane/items/PaneIconGrid.h"
#include "views/pane/items/PaneListView.h"
#include "views/pane/previews/FileInfoPanel.h"
#include "views/pane/previews/FolderHoverPresenter.h"
#include "views/pane/search/PaneSearchBar.h"
#include "views/panels/ThisPCView.h"
#include "views/window/ContentView.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <QCoroTask>

namespace {

constexpr qreal dividerOpacity = 0.42;

// Replaces the alpha rather than scaling it, so an alpha already in the colour is lost.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

// Without `tabs` the pane uses the shared model. m_activeness starts at its end value, so a pane
// built active is drawn active at once, without an animation.
FilePaneView::FilePaneView(PaneViewModel &vm, bool isActive, bool showsCommandBar, bool commandBarOnly,
    bool usesRoundedChrome, std::function<void()> onActivate, QWidget *parent, TabsModel *tabs)
    : PaneSlotView(parent)
    , m_vm(vm)
    , m_tabs(tabs ? *tabs : TabsModel::shared())
    , m_favorites(FavoritesStore::shared())
    , m_tags(FileTagStore::shared())
    , m_theme(ThemeManager::shared())
    , m_isActive(isActive)
    , m_showsCommandBar(showsCommandBar)
    , m_commandBarOnly(commandBarOnly)
    , m_usesRoundedChrome(usesRoundedChrome)
    , m_onActivate(std::move(onActivate))
    , m_activeness(isActive ? 1.0 : 0.0)
    , m_activeAnimation(new QVariantAnimation(this))
    , m_newFolderName(QStringLiteral("New folder"))
    , m_newFileName(QStringLiteral("New File.txt"))
{
    m_printDialog = FilePrinting::printDialog(this);
    m_activeAnimation->setDuration(activeAnimationMs);
    m_activeAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    // paintEvent() blends the shadow and outline by m_activeness, so each step has to ask for a
    // repaint.
    connect(m_activeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_activeness = value.toReal();
        update();
    });
    buildBody();

    connect(&vm, &PaneViewModel::selectionChanged, this, [this] {
        // Emptying the selection does not activate the pane; having something selected does.
        if (m_vm.hasSelection())
            requestActivation();
    });
    // Reacts to a change of mode: a pane built in gallery mode keeps the details column as the
    // model has it.
    connect(&vm, &PaneViewModel::viewModeChanged, this, [this] {
        if (m_vm.viewMode() == ViewMode::gallery)
            m_vm.setShowInfoPanel(true);
    });
    connect(&m_theme, &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
    connect(&m_theme, &ThemeManager::darkChanged, this, qOverload<>(&QWidget::update));
    if (!commandBarOnly) {
        // The command context is made when the vault command runs, not when the dialogs are built.
        m_dialogs = new PaneConfirmationDialogs(
            vm, this, [this] { Commands::run(CommandID::openSecureVault, commandContext()); });
        // The shared command bar leaves rename requests to the content pane, so one prompt opens.
        connect(&vm, &PaneViewModel::renameRequestChanged, this, &FilePaneView::takeRenameRequest);
    }
}

FilePaneView::~FilePaneView() = default;

void FilePaneView::registerWithWindow()
{
    // The builder dereferences options.vm, so the caller must supply one. It passes no tabs, which
    // leaves these panes on the shared TabsModel.
    PaneViewFactory::setBuilder([](const PaneViewOptions &options, QWidget *parent) -> PaneSlotView * {
        return new FilePaneView(*options.vm, options.isActive, options.showsCommandBar, options.commandBarOnly,
            options.usesRoundedChrome, options.onActivate, parent);
    });
}

void FilePaneView::buildBody()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    // Sets the margins of the layout made just above, so it cannot come earlier.
    applyCardMargins();

    if (m_showsCommandBar || m_commandBarOnly) {
        m_commandRow = new QWidget(this);
        auto *rowLayout = new QVBoxLayout(m_commandRow);
        rowLayout->setContentsMargins(14, 11, 14, 11);
        m_commandBar = new PaneCommandBar(*this, m_tabs, m_commandRow);
        rowLayout->addWidget(m_commandBar);
        layout->addWidget(m_commandRow);
    }
    // A bar-only pane ends here, with no navigation, content or status area; paintEvent() and
    // currentPresentation() test for that.
    if (m_commandBarOnly) {
        layout->addStretch(1);
        watchPresses(this);
        return;
    }
    // This 1 px gap, like the others in the layout, is where paintEvent() draws a divider; without
    // it the line would lie under the neighbouring widget.
    if (m_commandRow)
        layout->addSpacing(1);

    setMinimumWidth(minimumPaneWidth);
    m_navigationArea = new QWidget(this);
    auto *navigationLayout = new QVBoxLayout(m_navigationArea);
    navigationLayout->setContentsMargins(12, 7, 12, 7);
    navigationLayout->setSpacing(7);
    m_navigationRow = new PaneNavigationRow(m_vm, m_favorites, m_tabs, m_navigationArea);
    navigationLayout->addWidget(m_navigationRow);
    m_searchBar = new PaneSearchBar(m_vm, RecentSearchesStore::shared(), m_navigationArea);
    navigationLayout->addWidget(m_searchBar);
    layout->addWidget(m_navigationArea);
    layout->addSpacing(1);

    // The content row: the pane's content, and the details column at its trailing side.
    auto *contentRow = new QWidget(this);
    auto *contentLayout = new QHBoxLayout(contentRow);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    layout->addWidget(contentRow, 1);
    m_presentations = new QStackedWidget(contentRow);
    contentLayout->addWidget(m_presentations, 1);
    // One store and one presenter serve both the list and the icon grid. The store is reset when
    // the contents change, so previews do not outlast the listing they came from.
    m_folderHoverPreview = new FolderHoverPreviewStore(this);
    m_hoverPresenter = new FolderHoverPresenter(*m_folderHoverPreview, m_vm, AppearanceSettings::shared(), this);
    connect(&m_vm, &PaneViewModel::contentsRevisionChanged, m_folderHoverPreview, &FolderHoverPreviewStore::reset);
    // Built whatever the mode, because the icon grid works on its model and showItemMenu() looks
    // rows up in it. Entering it in m_presentationOf keeps showPresentation() from building one.
    m_listView = new PaneListView(m_vm, m_tags, m_presentations);
    m_listView->setHoverPresenter(m_hoverPresenter);
    m_presentationOf.insert(ViewMode::list, m_listView);
    m_presentations->addWidget(m_listView);
    m_listView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_listView, &QWidget::customContextMenuRequested, this,
        // A scroll area reports the position in its viewport already.
        [this](const QPoint &position) { showItemMenu(position); });
    // The This PC overview takes the content row while the pane is in that state, and so does the
    // stand-in for the items of a folder whose server is not connected; leaving the state removes
    // it.
    const auto showThisPC = [this, contentLayout] {
        const bool thisPC = m_vm.showingThisPC();
        const bool notConnected = !thisPC && m_vm.disconnectedServer();
        m_presentations->setVisible(!thisPC && !notConnected);
        if (thisPC && !m_thisPC) {
            m_thisPC = new ThisPCView(m_vm, this);
            // Placed right after the hidden stack with the same stretch, which keeps the details
            // column at the trailing side.
            contentLayout->insertWidget(contentLayout->indexOf(m_presentations) + 1, m_thisPC, 1);
        } else if (!thisPC && m_thisPC) {
            // Later: the overview's own card may be the one that navigated.
            m_thisPC->hide();
            m_thisPC->deleteLater();
            // Cleared now although the widget goes later: if the state returns before the
            // deletion, a new overview is built rather than the dying one reused.
            m_thisPC = nullptr;
        }
        if (notConnected && !m_serverNotConnected) {
            m_serverNotConnected = new ServerNotConnectedView(
                m_vm, [this] { connectServer(); }, this);
            contentLayout->insertWidget(contentLayout->indexOf(m_presentations) + 1, m_serverNotConnected, 1);
        } else if (!notConnected && m_serverNotConnected) {
            // Later: its own button may have started what ends the state.
            m_serverNotConnected->hide();
            m_serverNotConnected->deleteLater();
            m_serverNotConnected = nullptr;
        }
    };
    connect(&m_vm, &PaneViewModel::showingThisPCChanged, this, showThisPC);
    connect(&m_vm, &PaneViewModel::disconnectedServerChanged, this, showThisPC);
    // The signals report changes only, so the state the model is already in is applied by hand;
    // the same holds for showPresentation() below.
    showThisPC();
    connect(&m_vm, &PaneViewModel::viewModeChanged, this, &FilePaneView::showPresentation);
    // A server's folder shows the list in the columns mode: moving between a server and this
    // computer may change the presentation.
    connect(&m_vm, &PaneViewModel::currentURLChanged, this, &FilePaneView::showPresentation);
    showPresentation();
    // Added after the stack, which puts the column at the trailing side of the row.
    buildInfoColumn(contentLayout);
    m_statusArea = new QWidget(this);
    auto *statusLayout = new QVBoxLayout(m_statusArea);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    m_statusBar = new PaneStatusBar(*this, nullptr, m_statusArea);
    statusLayout->addWidget(m_statusBar);
    layout->addSpacing(1);
    layout->addWidget(m_statusArea);
    // Comes last, when the children exist; widgets added afterwards are picked up by
    // eventFilter().
    watchPresses(this);
}

// The mode actually shown, which can differ from the one chosen: columns on a server fall back to
// the list while the model's view mode stays columns, so returning to a local folder brings them
// back.
ViewMode FilePaneView::presentedMode() const
{
    switch (m_vm.viewMode()) {
    case ViewMode::icons:
        return ViewMode::icons;
    case ViewMode::gallery:
        return ViewMode::gallery;
    case ViewMode::columns:
        return m_vm.isRemoteLocation() ? ViewMode::list : ViewMode::columns;
    default:
        return ViewMode::list;
    }
}

// Makes the widget for a mode that has none in m_presentationOf yet; showPresentation() stores it
// and adds it to the stack.
QWidget *FilePaneView::buildPresentation(ViewMode mode)
{
    switch (mode) {
    case ViewMode::icons:
        // The grid shares the list's model, so both show the same rows in the same order.
        m_iconGrid = new PaneIconGrid(*this, m_listView->listModel(), m_presentations);
        m_iconGrid->setHoverPresenter(m_hoverPresenter);
        return m_iconGrid;
    case ViewMode::gallery:
        m_gallery = new GalleryView(m_vm, m_presentations);
        m_gallery->setItemMenuHandler(
            [this](const QSet<QUrl> &targets, const QPoint &position) { showItemMenu(targets, position); });
        connect(
            m_gallery, &GalleryView::selectionAnchorChosen, this, [this](const QUrl &url) { setSelectionAnchor(url); });
        return m_gallery;
    case ViewMode::columns:
        m_columnsBrowser = new ColumnsBrowser(
            m_vm, [this](QMenu &menu, const QSet<QUrl> &targets) { PaneMenus::fillItemMenu(menu, *this, targets); },
            m_presentations);
        return m_columnsBrowser;
    default:
        return m_listView;
    }
}

// Widgets are built on first use and kept, apart from the columns browser, which is thrown away on
// leaving its mode. It also runs on a change of folder, where the mode is often unchanged and the
// stored widget is simply shown again.
void FilePaneView::showPresentation()
{
    const ViewMode mode = presentedMode();
    // The columns' opened folders last only while they are shown: coming back starts afresh.
    if (mode != ViewMode::columns && m_columnsBrowser) {
        // The map entry has to go with the widget, or the next switch to columns would find a
        // pointer to a deleted browser.
        m_presentationOf.remove(ViewMode::columns);
        m_presentations->removeWidget(m_columnsBrowser);
        m_columnsBrowser->hide();
        m_columnsBrowser->deleteLater();
        m_columnsBrowser = nullptr;
    }
    // A mode without an entry gives a null pointer, which is the sign to build.
    QWidget *presentation = m_presentationOf.value(mode);
    if (!presentation) {
        presentation = buildPresentation(mode);
        m_presentationOf.insert(mode, presentation);
        m_presentations->addWidget(presentation);
    }
    // The pane's surface shows through, so the card's rounded corners stay clean.
    QPalette transparent = presentation->palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    presentation->setPalette(transparent);
    if (auto *scrollArea = qobject_cast<QAbstractScrollArea *>(presentation))
        scrollArea->viewport()->setAutoFillBackground(false);
    // Read before setCurrentWidget() changes the current widget. A pane that did not hold the
    // keyboard must not take it just because its mode changed.
    const bool hadFocus = m_presentations->currentWidget() && m_presentations->currentWidget()->hasFocus();
    m_presentations->setCurrentWidget(presentation);
    // The window hands the keyboard to the pane: the presentation shown takes it.
    setFocusProxy(presentation);
    if (hadFocus)
        presentation->setFocus();
}

void FilePaneView::connectServer()
{
    // The window is found by walking up the parents, so a pane that is not inside a ContentView
    // does nothing here.
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *window = qobject_cast<ContentView *>(ancestor)) {
            window->connectServerOf(m_vm);
            return;
        }
    }
}

QWidget *FilePaneView::currentPresentation() const
{
    // The stack is merely hidden under This PC and still has a current widget, so the overview is
    // tested first. Null for a bar-only pane.
    if (m_thisPC)
        return m_thisPC;
    return m_presentations ? m_presentations->currentWidget() : nullptr;
}

void FilePaneView::buildInfoColumn(QHBoxLayout *contentLayout)
{
    m_infoDivider = new QFrame(this);
    m_infoDivider->setFrameShape(QFrame::VLine);
    m_infoDivider->setFrameShadow(QFrame::Plain);
    m_infoDivider->setForegroundRole(QPalette::Mid);
    contentLayout->addWidget(m_infoDivider);
    // The callback holds the model through a QPointer, so it does nothing once the model is gone.
    m_infoPanel = new FileInfoPanel(
        [pane = QPointer<PaneViewModel>(&m_vm)] {
            if (!pane)
                return;
            // The gallery's current item may be its fallback, outside the selection.
            if (pane->viewMode() == ViewMode::gallery) {
                // The selection is set first because quickLookSelection() works on what is
                // selected.
                if (const std::optional<FileItem> current = galleryCurrentItem(*pane))
                    pane->setSelection({ current->url() });
            }
            pane->quickLookSelection();
        },
        this);
    contentLayout->addWidget(m_infoPanel);
    // The column follows the selection only while it shows: listing the selected items walks the
    // whole listing, which a hidden column need not pay for on every click. In the gallery it
    // describes the gallery's current item, whose large preview stands for the inline one.
    const auto follow = [this] {
        if (!m_vm.showInfoPanel())
            return;
        const bool gallery = m_vm.viewMode() == ViewMode::gallery;
        m_infoPanel->setShowsInlinePreview(!gallery);
        if (!gallery) {
            m_infoPanel->setItems(m_vm.selectedItems());
            return;
        }
        const std::optional<FileItem> current = galleryCurrentItem(m_vm);
        // A gallery with no current item hands over an empty list, which replaces the item shown
        // before.
        m_infoPanel->setItems(current ? QList<FileItem> { *current } : QList<FileItem> {});
    };
    const auto showColumn = [this, follow] {
        m_infoDivider->setVisible(m_vm.showInfoPanel());
        m_infoPanel->setVisible(m_vm.showInfoPanel());
        // Changes made while the column was hidden were skipped by follow(), so showing it has to
        // catch up. The visibility is set from the same model flag that follow() tests.
        follow();
    };
    // The panel is the context of these connections, so they end with it.
    for (auto signal :
        { &PaneViewModel::selectionChanged, &PaneViewModel::itemsChanged, &PaneViewModel::viewModeChanged })
        connect(&m_vm, signal, m_infoPanel, follow);
    connect(&m_vm, &PaneViewModel::showInfoPanelChanged, m_infoPanel, showColumn);
    showColumn();
}

void FilePaneView::beginBatchRename()
{
    const QList<FileItem> items = m_vm.selectedItems();
    // One item or none opens no sheet.
    if (items.size() < 2)
        return;
    // An open sheet is rejected while m_batchRename still names it, so its finished handler lowers
    // the flag before the new sheet raises it below.
    if (m_batchRename)
        m_batchRename->reject();
    QPointer<PaneViewModel> pane(&m_vm);
    auto *sheet = new BatchRenameSheet(
        items,
        [pane](const RenamePlan &plan) {
            if (pane)
                pane->batchRename(plan);
        },
        this);
    m_batchRename = sheet;
    m_showBatchRename = true;
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        // If an older sheet finishes after a newer one took its place, the flag belongs to the
        // newer one and stays.
        if (m_batchRename == sheet)
            m_showBatchRename = false;
    });
    ModalSheet::open(*sheet);
}

BatchRenameSheet *FilePaneView::batchRenameSheet() const
{
    // Null as soon as the sheet has finished, even while the widget itself still exists.
    return m_showBatchRename ? m_batchRename.data() : nullptr;
}

// A press goes to the child under the pointer, not to the pane, so the filter sits on the
// descendants as well. Installing it twice on one widget does no harm: Qt moves the filter instead
// of adding a second.
void FilePaneView::watchPresses(QWidget *widget)
{
    widget->installEventFilter(this);
    for (QWidget *child : widget->findChildren<QWidget *>())
        child->installEventFilter(this);
}

bool FilePaneView::eventFilter(QObject *watched, QEvent *event)
{
    // The press is observed, not consumed: the event goes on to the widget it was meant for.
    if (event->type() == QEvent::MouseButtonPress)
        requestActivation();
    else if (event->type() == QEvent::ChildAdded) {
        // Widgets made after buildBody(), such as a presentation built on first use, get the
        // filter here together with their own children. Windows such as dialogs and menus are left
        // out when they are added.
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child());
            child && !child->isWindow())
            watchPresses(child);
    }
    return QWidget::eventFilter(watched, event);
}

// After the current event, so the press or selection change that caused it completes first.
void FilePaneView::requestActivation()
{
    // An active pane has nothing to ask for. This method leaves m_isActive alone; the owner
    // answers the callback through setActive().
    if (m_isActive || !m_onActivate)
        return;
    // The timer owns a copy of the callback, and with `this` as its context it is dropped if the
    // pane is destroyed first.
    QTimer::singleShot(0, this, [activate = m_onActivate] { activate(); });
}

void FilePaneView::setActive(bool active)
{
    // A repeated call must not restart the animation.
    if (active == m_isActive)
        return;
    m_isActive = active;
    animateActiveness();
}

void FilePaneView::setUsesRoundedChrome(bool rounded)
{
    if (rounded == m_usesRoundedChrome)
        return;
    m_usesRoundedChrome = rounded;
    applyCardMargins();
    update();
}

void FilePaneView::applyCardMargins()
{
    // Has to use the same condition as `card` in paintEvent(): the margin is the space the shadow
    // and outline are drawn in.
    const int margin = m_usesRoundedChrome && !m_commandBarOnly ? cardMargin : 0;
    layout()->setContentsMargins(margin, margin, margin, margin);
}

void FilePaneView::animateActiveness()
{
    m_activeAnimation->stop();
    // Starts from the value now shown, so a reversal half way does not jump: a pane at 0.6 that
    // turns inactive runs from 0.6 to 0.
    m_activeAnimation->setStartValue(m_activeness);
    m_activeAnimation->setEndValue(m_isActive ? 1.0 : 0.0);
    m_activeAnimation->start();
}

void FilePaneView::beginNewFolder()
{
    m_newFolderName = QStringLiteral("New folder");
    m_showNewFolder = true;
    // The pane does not own its model, so the callback checks a QPointer before creating anything.
    QPointer<PaneViewModel> pane(&m_vm);
    present(
        tr("New folder"), tr("Folder name"), {}, tr("Create"), m_newFolderName, false,
        [this, pane](const QString &name) {
            m_newFolderName = name;
            if (pane)
                pane->createNewFolder(name);
        },
        [this] { m_showNewFolder = false; });
}

// Missing targets stay missing, which differs from the empty set showItemMenu() passes for a click
// on blank space.
CommandContext FilePaneView::commandContext(const std::optional<QSet<QUrl>> &targets)
{
    CommandContext context { m_tabs, &m_vm };
    context.targets = targets;
    context.presenter = this;
    return context;
}

// Takes a position in the list's viewport. Beside the rows the target set stays empty, and the
// menu opens for no item.
QMenu *FilePaneView::showItemMenu(const QPoint &position)
{
    QSet<QUrl> targets;
    if (const QModelIndex index = m_listView->indexAt(position); index.isValid())
        targets = PaneSelection::actionTargetURLs(m_listView->listModel().item(index.row()).url(), m_vm.selection());
    return showItemMenu(targets, m_listView->viewport()->mapToGlobal(position));
}

QMenu *FilePaneView::showItemMenu(const QSet<QUrl> &targets, const QPoint &globalPosition)
{
    if (m_itemMenu)
        m_itemMenu->deleteLater();
    m_itemMenu = new QMenu(this);
    m_itemMenu->setAttribute(Qt::WA_DeleteOnClose);
    PaneMenus::fillItemMenu(*m_itemMenu, *this, targets);
    // popup() returns without waiting, so the caller receives the menu while it is open. It
    // deletes itself on closing, so the pointer is good for a short time only.
    m_itemMenu->popup(globalPosition);
    return m_itemMenu;
}

void FilePaneView::beginNewFileFromTemplate(int templateIndex)
{
    const QList<NewFileTemplate> &kinds = NewFileTemplates::allCases();
    // An index outside the list of templates is ignored.
    if (templateIndex >= 0 && templateIndex < kinds.size())
        beginNewFile(kinds.at(templateIndex));
}

namespace {

// The listed items whose URLs are in `urls`, in listing order.
QList<FileItem> listedItems(const PaneViewModel &pane, const QSet<QUrl> &urls)
{
    // URLs that are no longer listed drop out, so the result can be shorter than `urls` or empty;
    // callers test for that before using the first item.
    QList<FileItem> listed;
    for (const FileItem &item : pane.items()) {
        if (urls.contains(item.url()))
            listed << item;
    }
    return listed;
}

// Built outside the coroutine: GCC 12 destroys a coroutine parameter captured by copy twice.
std::function<std::variant<FilePrinting::PrintJob, QString>()> preparation(const FileItem &item)
{
    // The item is captured by value because the work runs later, away from the caller's frame.
    return [item] { return FilePrinting::prepare(item); };
}

// Built outside the coroutine, as `preparation`.
std::function<std::optional<QString>()> rendering(
    std::shared_ptr<FilePrinting::PrintJob> job, std::shared_ptr<QPrinter> printer)
{
    // The shared pointers keep the job and printer alive until the drawing ends, even if the pane
    // closes meanwhile.
    return [job, printer] { return FilePrinting::render(*job, *printer); };
}

// Pages are drawn off the GUI thread: QPainter may paint on a QPrinter from any one thread.
QCoro::Task<> printJob(
    QPointer<PaneViewModel> pane, std::shared_ptr<FilePrinting::PrintJob> job, std::shared_ptr<QPrinter> printer)
{
    // An empty result means the pages were drawn. The pane may have gone during the wait, so it is
    // tested before the message is set.
    const std::optional<QString> failure = co_await awaitDetached(rendering(job, printer));
    if (pane && failure)
        pane->setErrorMessage(*failure);
}

// Prepares the item in the background, then hands the printer to the dialog, and draws the pages
// once the dialog calls back. The parameters are values because the coroutine outlives the call
// that started it.
QCoro::Task<> printItem(QPointer<PaneViewModel> pane, FileItem item, FilePrinting::DialogRunner dialog)
{
    std::variant<FilePrinting::PrintJob, QString> prepared = co_await awaitDetached(preparation(item));
    if (!pane)
        co_return;
    // The string alternative of the variant is the error message; past this block the variant
    // holds a job, which makes the std::get below valid.
    if (const QString *message = std::get_if<QString>(&prepared)) {
        pane->setErrorMessage(*message);
        co_return;
    }
    auto job = std::make_shared<FilePrinting::PrintJob>(std::get<FilePrinting::PrintJob>(std::move(prepared)));
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    const QPointer<PaneViewModel> owner = pane; // a local: see `preparation` on GCC 12
    // The task printJob() returns is dropped on purpose: a QCoro task starts at once and runs on
    // without its handle.
    dialog(printer, [owner, job, printer] { printJob(owner, job, printer); });
}

} // namespace

// Offers a menu for the listed items among `urls`. Remote folders and a pane that is not visible
// give an error message, while URLs that match nothing end quietly.
void FilePaneView::shareItems(const QSet<QUrl> &urls)
{
    if (m_vm.isRemoteLocation()) {
        m_vm.setErrorMessage(tr("Download remote files before sharing."));
        return;
    }
    const QList<FileItem> targets = listedItems(m_vm, urls);
    if (targets.isEmpty())
        return;
    if (!window() || !isVisible()) {
        m_vm.setErrorMessage(tr("The Share menu could not be shown."));
        return;
    }
    QStringList paths;
    for (const FileItem &item : targets)
        paths << item.path();
    if (m_sharePicker)
        m_sharePicker->deleteLater();
    m_sharePicker = new QMenu(this);
    m_sharePicker->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<PaneViewModel> pane(&m_vm);
    // The action keeps the paths and a guarded model, not the items, so a change of folder while
    // the menu is open does not alter what is mailed.
    m_sharePicker->addAction(tr("Email…"), this, [pane, paths] {
        if (const std::optional<QString> failure = FileSharing::emailFiles(paths); failure && pane)
            pane->setErrorMessage(*failure);
    });
    // The targets are fixed now, so Copy Files acts on what was to be shared even if the selection
    // changes while the menu is open.
    const CommandContext copyContext = commandContext(urls);
    m_sharePicker->addAction(tr("Copy Files"), this, [copyContext] { Commands::run(CommandID::copy, copyContext); });
    // Opens below the share button's left edge when this pane shows a command bar, and at the
    // pointer otherwise.
    const QWidget *anchor = m_commandBar && m_commandBar->isVisible() ? m_commandBar->shareButton() : nullptr;
    m_sharePicker->popup(anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos());
}

QMenu *FilePaneView::sharePicker() const
{
    return m_sharePicker;
}

bool FilePaneView::canPrintItems(const QSet<QUrl> &urls) const
{
    if (m_vm.isRemoteLocation() || urls.size() != 1)
        return false;
    const QList<FileItem> targets = listedItems(m_vm, urls);
    // The one URL may have left the listing, so emptiness is tested before first().
    return !targets.isEmpty() && FilePrinting::isPrintable(targets.first());
}

// Returns before the printing is done: printItem() runs on as a coroutine, and a failure to
// prepare or draw appears later as the pane's error message.
void FilePaneView::printItems(const QSet<QUrl> &urls)
{
    if (m_vm.isRemoteLocation() || urls.size() != 1)
        return;
    const QList<FileItem> targets = listedItems(m_vm, urls);
    if (!targets.isEmpty())
        printItem(&m_vm, targets.first(), m_printDialog);
}

void FilePaneView::beginNewFile(NewFileTemplate kind)
{
    m_newFileName = NewFileTemplates::defaultFileName(kind);
    m_newFileContents = NewFileTemplates::initialContents(kind);
    m_showNewFile = true;
    QPointer<PaneViewModel> pane(&m_vm);
    // Passes true for selectsStem because a file name carries an extension; the folder prompt
    // passes false.
    present(
        tr("New file"), tr("File name and extension"),
        tr("Enter a file name such as notes.txt, index.php or page.html."), tr("Create"), m_newFileName, true,
        [this, pane](const QString &name) {
            m_newFileName = name;
            if (pane)
                pane->createNewFile(name, m_newFileContents);
        },
        [this] { m_showNewFile = false; });
}

void FilePaneView::takeRenameRequest()
{
    const std::optional<FileItem> request = m_vm.renameRequest();
    if (!request || request->url().isEmpty())
        return;
    // Cleared before the prompt opens, so a change signal raised by the clearing finds no request
    // and returns above. `request` is a copy and stays valid.
    m_vm.setRenameRequest(std::nullopt);
    startRename(*request);
}

void FilePaneView::startRename(const FileItem &item)
{
    m_renameTarget = item;
    m_renameText = item.name;
    m_showRename = true;
    QPointer<PaneViewModel> pane(&m_vm);
    // A folder's name is taken whole, so the stem is singled out for the other items only.
    present(
        tr("Rename"), tr("New name"), {}, tr("Rename"), m_renameText, !item.isBrowsableFolder(),
        [this, pane](const QString &name) {
            m_renameText = name;
            if (pane && m_renameTarget)
                pane->renameItem(*m_renameTarget, name);
        },
        [this] {
            m_renameTarget.reset();
            m_showRename = false;
        });
}

PanePrompt *FilePaneView::openPrompt() const
{
    // A prompt that exists but is hidden counts as closed.
    return m_prompt && m_prompt->isVisible() ? m_prompt : nullptr;
}

void FilePaneView::present(const QString &title, const QString &placeholder, const QString &message,
    const QString &confirmTitle, const QString &text, bool selectsStem, std::function<void(const QString &)> confirm,
    std::function<void()> closed)
{
    // One prompt at a time: a new one replaces an open one, which closes as cancelled.
    if (m_prompt)
        m_prompt->reject();
    auto *prompt = new PanePrompt(title, placeholder, message, confirmTitle, this);
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    m_prompt = prompt;
    connect(prompt, &PanePrompt::confirmed, this, [confirm](const QString &typed) { confirm(typed); });
    // `closed` runs however the prompt ended, confirmed or cancelled. The comparison keeps a
    // prompt that finishes late from clearing the pointer to its successor.
    connect(prompt, &QDialog::finished, this, [this, prompt, closed] {
        if (m_prompt == prompt)
            m_prompt = nullptr;
        closed();
    });
    prompt->present(text, selectsStem);
}

// Paints from back to front: the shadow rings, the surface, the tinted bars with their dividers,
// and last the outline. The child widgets are drawn over this by Qt.
void FilePaneView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = m_theme.isDark();
    const bool glass = m_theme.theme() == AppTheme::Glass;
    const bool card = m_usesRoundedChrome && !m_commandBarOnly;
    const QRectF bounds
        = card ? QRectF(rect()).adjusted(cardMargin, cardMargin, -cardMargin, -cardMargin) : QRectF(rect());
    QPainterPath shape;
    if (card)
        shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    else
        shape.addRect(bounds);

    const QColor accent = ColorPalette::indigo;
    const QColor primary = palette().color(QPalette::WindowText);
    // 0 is idle and 1 is active, with the values between them while the animation runs.
    const qreal t = m_activeness;
    if (card) {
        // A soft shadow: a few widening strokes of falling opacity, 2 px down.
        const QColor activeShadow = glass ? withAlpha(Qt::white, 0.18) : withAlpha(accent, 0.24);
        const QColor idleShadow = withAlpha(Qt::black, 0.08);
        const qreal radius = 6 + (12 - 6) * t;
        const int steps = 4;
        for (int step = steps; step >= 1; --step) {
            // At t = 1 the radius is 12 and the spreads are 6, 4.5, 3 and 1.5 px; at t = 0 they
            // are half of that. The loop goes from the widest ring inwards.
            const qreal spread = radius * step / steps / 2;
            QColor color = t >= 0.5 ? activeShadow : idleShadow;
            // The factors from the widest ring inwards are 0.125, 0.25, 0.375 and 0.5, so an
            // active alpha of 0.24 gives 0.03, 0.06, 0.09 and 0.12. The rings overlap, which makes
            // the shadow darkest at the card's edge.
            color.setAlphaF(float(color.alphaF() * (1.0 - qreal(step - 1) / steps) / 2));
            QPainterPath ring;
            ring.addRoundedRect(bounds.adjusted(-spread, -spread + 2, spread, spread + 2), cornerRadius + spread,
                cornerRadius + spread);
            // The card's own shape is cut out, or the shadow would show through a translucent
            // surface.
            painter.fillPath(ring.subtracted(shape), color);
        }
    }

    // The pane's surface.
    std::optional<QColor> surface;
    if (glass) {
        // A rounded glass pane gets no surface of its own, so what lies behind it shows through.
        // Otherwise the intensity scales the fill: 0.5 gives 0.55 * 0.5 = 0.275.
        if (!m_usesRoundedChrome || m_commandBarOnly) {
            const double intensity = AppearanceSettings::shared().glassEffectIntensity();
            surface = withAlpha(palette().color(QPalette::Window), 0.55 * intensity);
        }
    } else if (!dark) {
        surface = m_commandBarOnly ? ColorPalette::lightGray : ColorPalette::white;
    } else {
        surface = withAlpha(palette().color(QPalette::Window), 0.92);
    }
    if (surface)
        painter.fillPath(shape, *surface);

    painter.save();
    // The bars are plain rectangles and would cover the rounded corners. The clip is undone before
    // the outline, whose stroke lies half outside the shape.
    painter.setClipPath(shape);
    if (m_navigationArea) {
        const QColor fill = dark ? withAlpha(primary, 0.018) : ColorPalette::lightGray;
        painter.fillRect(m_navigationArea->geometry(), fill);
    }
    // Dividers in the 1 px gaps below the command row and the navigation row.
    const QColor divider = withAlpha(palette().color(QPalette::Mid), dividerOpacity);
    // A bar-only pane has no gap below its command row, so the row is left out. QRect::bottom() is
    // the last pixel inside: a row 40 px high from y = 0 ends at 39 and its divider is drawn at
    // 40.
    for (const QWidget *row : { static_cast<QWidget *>(m_navigationArea), m_commandBarOnly ? nullptr : m_commandRow }) {
        if (row)
            painter.fillRect(QRectF(bounds.left(), row->geometry().bottom() + 1, bounds.width(), 1), divider);
    }
    if (m_statusArea) {
        painter.fillRect(m_statusArea->geometry(), dark ? withAlpha(primary, 0.018) : ColorPalette::lightGray);
        // The status area has its gap above it, hence the line one pixel over its top.
        painter.fillRect(QRectF(bounds.left(), m_statusArea->geometry().top() - 1, bounds.width(), 1), divider);
    }
    painter.restore();

    if (card) {
        const QColor activeOutline = glass ? withAlpha(Qt::white, 0.58) : withAlpha(accent, 0.95);
        const QColor idleOutline = withAlpha(primary, 0.15);
        // Each channel moves in a straight line from idle to active. Half way, outside glass, the
        // alpha is 0.15 + (0.95 - 0.15) * 0.5 = 0.55 and the pen is 1.0 + 0.8 * 0.5 = 1.4 px wide.
        const QColor outline = QColor::fromRgbF(idleOutline.redF() + (activeOutline.redF() - idleOutline.redF()) * t,
            idleOutline.greenF() + (activeOutline.greenF() - idleOutline.greenF()) * t,
            idleOutline.blueF() + (activeOutline.blueF() - idleOutline.blueF()) * t,
            idleOutline.alphaF() + (activeOutline.alphaF() - idleOutline.alphaF()) * t);
        painter.setPen(QPen(outline, 1.0 + 0.8 * t));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
}

void FilePaneView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The surface, dividers and outline take colours from the palette, so a new palette needs a
    // repaint.
    if (event->type() == QEvent::PaletteChange)
        update();
}

#include "moc_FilePaneView.cpp"
