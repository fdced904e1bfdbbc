#pragma once

#include <QWidget>

#include <chrono>
#include <functional>

class FilePaneView;
class PaneViewModel;
class ProgressCenter;
class QLabel;
class QProgressBar;
class QToolButton;

// The strip at the bottom of a pane, left to right: how many items it lists (while a large folder
// shows the entries read so far, "Loading…" and how many have been read), while a search runs
// its scope ("Including subfolders" or "This folder"), how many are selected (hidden at none), on
// an SFTP folder while an operation runs the transfer indicator
// (a bar and the percentage, or a spinner and "Transferring…" while the total is unknown, and
// the detail line); then, at the right, the path of the first selected item in listing order (the
// folder's own path with nothing selected), the copy-path button, and the list-view button. All of
// it follows the pane and the progress centre as they change; the only state of its own is the
// short "Copied" confirmation after a copy, which each click ends `copiedDuration` later. On This
// PC there is no folder: the count, selection and transfer go, the path reads "This PC", and there
// is no path to copy. On a server's folder while the server is not connected there is no count.
class PaneStatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds copiedDuration { 1600 };

    // `progress` is the shared progress centre when none is given.
    explicit PaneStatusBar(FilePaneView &view, ProgressCenter *progress = nullptr, QWidget *parent = nullptr);

    // The percentage shown for `fraction`, rounded half away from zero.
    static int percentOf(double fraction);

    QLabel *countLabel() const { return m_count; }
    QWidget *scopeItem() const { return m_scope; }
    QLabel *scopeLabel() const { return m_scopeText; }
    QString scopeSymbol() const { return m_scopeSymbolName; }
    QLabel *selectionLabel() const { return m_selection; }
    QWidget *transferIndicator() const { return m_transfer; }
    QLabel *percentLabel() const { return m_percent; }
    QLabel *transferTextLabel() const { return m_transferText; }
    QLabel *pathLabel() const { return m_path; }
    QToolButton *copyPathButton() const { return m_copyPath; }
    QToolButton *listButton() const { return m_list; }
    QToolButton *iconButton() const { return m_icons; }
    QToolButton *galleryButton() const { return m_gallery; }
    bool isPathCopied() const { return m_isPathCopied; }
    // The path the bar shows, before eliding.
    QString displayedPath() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void refreshTransfer();
    void showPath();
    void copyPath();
    void setPathCopied(bool copied);

    FilePaneView &m_view;
    PaneViewModel &m_pane;
    ProgressCenter &m_progress;
    QLabel *m_count;
    QWidget *m_scope;
    QLabel *m_scopeSymbol;
    QLabel *m_scopeText;
    QString m_scopeSymbolName;
    QLabel *m_selection;
    QWidget *m_transfer;
    QProgressBar *m_bar;
    QLabel *m_percent;
    QProgressBar *m_spinner;
    QLabel *m_transferText;
    QLabel *m_detail;
    QLabel *m_path;
    QToolButton *m_copyPath;
    QToolButton *m_list;
    QToolButton *m_icons;
    QToolButton *m_gallery;
    bool m_isPathCopied = false;
};
