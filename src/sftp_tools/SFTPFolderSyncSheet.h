#pragma once

#include <QDialog>
#include <QUrl>

#include <memory>

class PaneViewModel;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QWidget;
class SFTPFolderSyncModel;
class TabsModel;

// The compare-and-sync sheet of an SFTP folder: a local folder to compare with, the verdict of
// every path, the rule for changed files and the two directions. A view over SFTPFolderSyncModel,
// which it holds; a compare or run under way keeps the model, and so the pane's reload at the end
// of a run, after the sheet has closed.
class SFTPFolderSyncSheet : public QDialog {
    Q_OBJECT

public:
    SFTPFolderSyncSheet(std::shared_ptr<SFTPFolderSyncModel> model, QWidget *parent = nullptr);
    ~SFTPFolderSyncSheet() override;

    // A sheet for the server folder `pane` shows, over `window`, that deletes itself when it closes.
    // At the end of every run `pane` and every pane of `tabs` showing a local folder the run
    // changed list their folders again.
    static SFTPFolderSyncSheet *present(QWidget *window, PaneViewModel &pane, TabsModel &tabs);
    // Takes the window's sync slot for the active pane's folder. Called once at start.
    static void registerWithWindow();

    SFTPFolderSyncModel &model() const { return *m_model; }
    void chooseLocalFolder();

private:
    void showLocalFolder();
    void showEntries();
    // Gives the rows their symbols and colours in the theme in force.
    void tintRows();
    void showSelection();
    void takeSelection();
    void showState();
    void showVerifyText();

    std::shared_ptr<SFTPFolderSyncModel> m_model;
    QLabel *m_localPath;
    QWidget *m_errorRow;
    QLabel *m_error;
    QCheckBox *m_verify;
    QLabel *m_verifyText;
    QStackedWidget *m_area;
    QLabel *m_status;
    QTreeWidget *m_list;
    QButtonGroup *m_conflictChoice;
    QPushButton *m_download;
    QPushButton *m_upload;
    bool m_showingSelection = false;
};
