#pragma once

#include "core/FileItem.h"
#include "views/window/PaneSlotView.h"

#include <optional>

#include <functional>

enum class NewFileTemplate;
class FavoritesStore;
class FileTagStore;
class PaneCommandBar;
class PaneConfirmationDialogs;
class PaneListView;
class PaneNavigationRow;
class PanePrompt;
class PaneViewModel;
class QVariantAnimation;
class TabsModel;
class ThemeManager;

// The view of one pane. Two kinds exist in a window: content panes (one per side of a tab), and
// the shared command bar, an instance in command-bar-only mode bound to the active pane's view
// model. The view keeps no file state: it shows its `PaneViewModel` and the shared stores, and
// keeps only the state of its presentation (which prompt is open, what is typed in it).
//
// Layout, top to bottom, 0 px apart with a divider between rows: the command bar (when
// `showsCommandBar`), the navigation row (12 px in from the sides, 7 px top and bottom, on its own
// fill), and the content row with the list. A command-bar-only instance shows the command bar
// alone. With rounded chrome (the panes of a two-pane tab) the pane is a card of radius 13: the
// active one has an accent outline and glow, the inactive one a faint outline and shadow; a change
// of `isActive` animates between them over 0.2 s.
//
// Activation: a press anywhere in an inactive pane, or a selection that becomes non-empty in it,
// asks the owner once, after the current event, to make it active (`onActivate`); the press still
// reaches the row under it. A content pane presents the prompts its view model publishes
// (`PaneConfirmationDialogs`); the command-bar-only instance never does, so each shows once.
//
// Qt keeps widgets alive across changes, so instead of rebuilding the pane the window calls
// `setActive` or `setUsesRoundedChrome` when only those changed; the other flags are fixed.
// `registerWithWindow` makes the window build its pane slots and shared command bars from this.
class FilePaneView : public PaneSlotView {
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
    PaneListView *listView() const { return m_listView; }
    PaneConfirmationDialogs *dialogs() const { return m_dialogs; }

    // Opens the new-folder prompt with "New folder".
    void beginNewFolder();
    // Opens the new-file prompt with the template's name; the file gets the template's contents.
    void beginNewFile(NewFileTemplate kind);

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
    void watchPresses(QWidget *widget);
    void requestActivation();
    void animateActiveness();
    void applyCardMargins();
    void startRename(const FileItem &item);
    void takeRenameRequest();
    // Shows a prompt whose confirm runs `confirm` with the typed text; `closed` runs after either
    // button, and once, also when the prompt is closed otherwise.
    void present(const QString &title, const QString &placeholder, const QString &message,
        const QString &confirmTitle, const QString &text, std::function<void(const QString &)> confirm,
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
    PaneListView *m_listView = nullptr;
    QWidget *m_thisPCSlot = nullptr;
    PaneConfirmationDialogs *m_dialogs = nullptr;
    PanePrompt *m_prompt = nullptr;
    bool m_showNewFolder = false;
    QString m_newFolderName;
    bool m_showNewFile = false;
    QString m_newFileName;
    QString m_newFileContents;
    bool m_showRename = false;
    QString m_renameText;
    std::optional<FileItem> m_renameTarget;
};
