#pragma once

#include "commands/Commands.h"
#include "core/FileItem.h"
#include "core/ViewMode.h"
#include "views/pane/FilePrinting.h"
#include "views/window/PaneSlotView.h"

#include <QMap>
#include <QPointer>

#include <optional>

#include <functional>

enum class NewFileTemplate;
class BatchRenameSheet;
class FavoritesStore;
class FileInfoPanel;
class GalleryView;
class FileTagStore;
class FolderHoverPresenter;
class FolderHoverPreviewStore;
class PaneCommandBar;
class PaneConfirmationDialogs;
class ColumnsBrowser;
class PaneIconGrid;
class PaneListView;
class PaneNavigationRow;
class PaneSearchBar;
class PanePrompt;
class PaneStatusBar;
class QMenu;
class QStackedWidget;
class PaneViewModel;
class QFrame;
class QHBoxLayout;
class QVariantAnimation;
class ServerNotConnectedView;
class TabsModel;
class ThemeManager;
class ThisPCView;

// The view of one pane. Two kinds exist in a window: content panes (one per side of a tab), and
// the shared command bar, an instance in command-bar-only mode bound to the active pane's view
// model. The view keeps no file state: it shows its `PaneViewModel` and the shared stores, and
// keeps only the state of its presentation (which prompt is open, what is typed in it).
//
// Layout, top to bottom, 0 px apart with a divider between rows: the command bar (when
// `showsCommandBar`), the navigation area (12 px in from the sides, 7 px top and bottom, on its own
// fill: the navigation row and 7 px under it the search bar), and the content row with the
// presentation of the pane's `viewMode` (or This PC while the pane shows it). A command-bar-only
// instance shows the command bar alone. With rounded chrome (the panes of a two-pane tab) the pane is a card of radius
// 13: the active one has an accent outline and glow, the inactive one a faint outline and shadow; a change of
// `isActive` animates between them over 0.2 s.
//
// Activation: a press anywhere in an inactive pane, or a selection that becomes non-empty in it,
// asks the owner once, after the current event, to make it active (`onActivate`); the press still
// reaches the row under it. A content pane presents the prompts its view model publishes
// (`PaneConfirmationDialogs`); the command-bar-only instance never does, so each shows once.
//
// Qt keeps widgets alive across changes, so instead of rebuilding the pane the window calls
// `setActive` or `setUsesRoundedChrome` when only those changed; the other flags are fixed.
// `registerWithWindow` makes the window build its pane slots and shared command bars from this.
class FilePaneView : public PaneSlotView, public PanePresenter {
    Q_OBJECT
public:
    static constexpr int minimumPaneWidth = 340;
    static constexpr qreal cornerRadius = 13;
    static constexpr int cardMargin = 6; // room for the card's shadow
    static constexpr int activeAnimationMs = 200;

    // `tabs` is the tabs model the other pane and the New menu's tab come from (the shared one
    // when none is given); the stores and the theme are the shared ones.
    FilePaneView(PaneViewModel &vm, bool isActive, bool showsCommandBar, bool commandBarOnly, bool usesRoundedChrome,
        std::function<void()> onActivate, QWidget *parent = nullptr, TabsModel *tabs = nullptr);
    ~FilePaneView() override;

    static void registerWithWindow();

    PaneViewModel &vm() const { return m_vm; }
    TabsModel &tabs() const { return m_tabs; }
    bool isActive() const { return m_isActive; }
    void setActive(bool active) override;
    void setUsesRoundedChrome(bool rounded) override;
    bool showsCommandBar() const { return m_showsCommandBar; }
    bool commandBarOnly() const { return m_commandBarOnly; }
    bool usesRoundedChrome() const { return m_usesRoundedChrome; }
    // How far the active look has advanced, 0 (inactive) to 1 (active), during the animation.
    qreal activeness() const { return m_activeness; }

    PaneCommandBar *commandBar() const { return m_commandBar; }
    PaneNavigationRow *navigationRow() const { return m_navigationRow; }
    PaneSearchBar *searchBar() const { return m_searchBar; }
    PaneListView *listView() const { return m_listView; }
    // The icon grid once the pane has shown the "icons" mode, else none.
    PaneIconGrid *iconGrid() const { return m_iconGrid; }
    // The columns browser while the pane shows the "columns" mode, else none.
    ColumnsBrowser *columnsBrowser() const { return m_columnsBrowser; }
    // The gallery once the pane has shown it, else none.
    GalleryView *gallery() const { return m_gallery; }
    // The widget that shows the folder now: the presentation of the view mode, or This PC.
    QWidget *currentPresentation() const;
    // The item the grid's Shift-click ranges and arrow keys start from, set by a tile click or an
    // arrow key (and by the gallery's stepping); selections made otherwise leave it.
    const std::optional<QUrl> &selectionAnchor() const { return m_selectionAnchor; }
    void setSelectionAnchor(const std::optional<QUrl> &anchor) { m_selectionAnchor = anchor; }
    // The folder hover previews of the list and the grid (a content pane's; none in the command
    // bar): one store for the pane's lifetime, reset by every new listing and when previews are
    // switched off.
    FolderHoverPresenter *hoverPresenter() const { return m_hoverPresenter; }
    PaneStatusBar *statusBar() const { return m_statusBar; }
    // The This PC overview while the pane shows it, else none.
    ThisPCView *thisPCView() const { return m_thisPC; }
    // What stands in for the items while the server of the pane's folder is not connected (the
    // presentation of the view mode is hidden meanwhile), else none.
    ServerNotConnectedView *serverNotConnectedView() const { return m_serverNotConnected; }
    PaneConfirmationDialogs *dialogs() const { return m_dialogs; }
    // The details column: shown while the view model's `showInfoPanel` is on, describing the
    // selected items.
    FileInfoPanel *infoPanel() const { return m_infoPanel; }

    // What the pane's menus and bar run their commands in: this pane, and `targets` when given.
    CommandContext commandContext(const std::optional<QSet<QUrl>> &targets = std::nullopt);

    // Opens the new-folder prompt with "New folder".
    void beginNewFolder() override;
    // Opens the new-file prompt with the template's name; the file gets the template's contents.
    void beginNewFile(NewFileTemplate kind);
    void beginNewFileFromTemplate(int templateIndex) override;
    // Opens the batch rename sheet over the selected items (two or more); it applies its plan
    // through the view model's batch rename, one undo step for all.
    void beginBatchRename() override;
    bool showBatchRename() const { return m_showBatchRename; }
    BatchRenameSheet *batchRenameSheet() const;

    // Share and print (local items only). Sharing offers a small menu at the Share button (else at
    // the pointer): "Email…" hands the listed targets, in listing order, to the mail program as
    // attachments; "Copy Files" copies them. Printing prepares the one target off the GUI thread,
    // then asks through the print dialog; failures end in the pane's error message.
    void shareItems(const QSet<QUrl> &urls) override;
    bool canPrintItems(const QSet<QUrl> &urls) const override;
    void printItems(const QSet<QUrl> &urls) override;
    QMenu *sharePicker() const;
    // Tests replace the print dialog.
    void setPrintDialogRunner(FilePrinting::DialogRunner runner) { m_printDialog = std::move(runner); }

    // The item context menu for the list position `position` (viewport coordinates): on a
    // selected row it acts on the selection, on another row on that row, below the rows on
    // nothing (the menu of the empty area). Returns the menu shown.
    QMenu *showItemMenu(const QPoint &position);
    // The item context menu on `targets` (empty: the menu of the empty area) at `globalPosition`.
    QMenu *showItemMenu(const QSet<QUrl> &targets, const QPoint &globalPosition);

    // The state of the prompts: whether each is open and what it holds. The texts stay after a
    // prompt closes; whoever opens a prompt sets them first.
    bool showNewFolder() const { return m_showNewFolder; }
    const QString &newFolderName() const { return m_newFolderName; }
    bool showNewFile() const { return m_showNewFile; }
    const QString &newFileName() const { return m_newFileName; }
    const QString &newFileContents() const { return m_newFileContents; }
    bool showRename() const { return m_showRename; }
    const QString &renameText() const { return m_renameText; }
    const std::optional<FileItem> &renameTarget() const { return m_renameTarget; }
    // The prompt open now, for tests and screenshots; null while closed.
    PanePrompt *openPrompt() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildBody();
    void buildInfoColumn(QHBoxLayout *contentLayout);
    // The presentation of each view mode, one widget per mode, built on first use and kept while
    // the pane lives. A mode without its own presentation yet shows the list.
    ViewMode presentedMode() const;
    QWidget *buildPresentation(ViewMode mode);
    void showPresentation();
    void watchPresses(QWidget *widget);
    void requestActivation();
    // Asks the window around the pane to connect the server of its folder.
    void connectServer();
    void animateActiveness();
    void applyCardMargins();
    void startRename(const FileItem &item);
    void takeRenameRequest();
    // Shows a prompt whose confirm runs `confirm` with the typed text; `closed` runs after either
    // button, and once, also when the prompt is closed otherwise. `selectsStem` as in PanePrompt.
    void present(const QString &title, const QString &placeholder, const QString &message, const QString &confirmTitle,
        const QString &text, bool selectsStem, std::function<void(const QString &)> confirm,
        std::function<void()> closed);

    PaneViewModel &m_vm;
    TabsModel &m_tabs;
    FavoritesStore &m_favorites;
    FileTagStore &m_tags;
    ThemeManager &m_theme;
    bool m_isActive;
    const bool m_showsCommandBar;
    const bool m_commandBarOnly;
    bool m_usesRoundedChrome;
    const std::function<void()> m_onActivate;
    qreal m_activeness;
    QVariantAnimation *m_activeAnimation;
    PaneCommandBar *m_commandBar = nullptr;
    QWidget *m_commandRow = nullptr;
    QWidget *m_navigationArea = nullptr;
    PaneNavigationRow *m_navigationRow = nullptr;
    PaneSearchBar *m_searchBar = nullptr;
    QStackedWidget *m_presentations = nullptr;
    QMap<ViewMode, QWidget *> m_presentationOf;
    PaneListView *m_listView = nullptr;
    PaneIconGrid *m_iconGrid = nullptr;
    ColumnsBrowser *m_columnsBrowser = nullptr;
    GalleryView *m_gallery = nullptr;
    std::optional<QUrl> m_selectionAnchor;
    FolderHoverPreviewStore *m_folderHoverPreview = nullptr;
    FolderHoverPresenter *m_hoverPresenter = nullptr;
    PaneStatusBar *m_statusBar = nullptr;
    QWidget *m_statusArea = nullptr;
    ThisPCView *m_thisPC = nullptr;
    ServerNotConnectedView *m_serverNotConnected = nullptr;
    PaneConfirmationDialogs *m_dialogs = nullptr;
    QFrame *m_infoDivider = nullptr;
    FileInfoPanel *m_infoPanel = nullptr;
    QPointer<BatchRenameSheet> m_batchRename;
    bool m_showBatchRename = false;
    PanePrompt *m_prompt = nullptr;
    QPointer<QMenu> m_itemMenu;
    QPointer<QMenu> m_sharePicker;
    FilePrinting::DialogRunner m_printDialog;
    bool m_showNewFolder = false;
    QString m_newFolderName;
    bool m_showNewFile = false;
    QString m_newFileName;
    QString m_newFileContents;
    bool m_showRename = false;
    QString m_renameText;
    std::optional<FileItem> m_renameTarget;
};
