#pragma once

#include "storage/StorageScan.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class StorageAnalyzerModel;
class StorageMetricCard;

// What the rows of a scan do with their file or folder; the window reaches the desktop through
// the pane that opened it.
struct StorageItemActions {
    // Shows the item selected in its folder in the file manager.
    std::function<void(const QUrl &)> reveal;
    // Shows a folder itself in the file manager.
    std::function<void(const QUrl &)> showFolder;
    // Opens a file as the pane opens it, with its risk question.
    std::function<void(const QUrl &)> openFile;
};

// One file or folder of a scan: symbol, name, path under the scanned folder, a bar against the
// whole and the size. A double click shows it in the file manager (a file selected in its folder);
// the context menu offers "Show in File Manager", "Open" and "Copy Path".
class StorageItemRow : public QWidget {
    Q_OBJECT
public:
    StorageItemRow(const StorageScanItem &item, const QUrl &root, qint64 totalBytes, const StorageItemActions &actions,
        QWidget *parent = nullptr);

    // The item's path under `root` ("Library/Caches" under "/"), or its whole path outside it.
    static QString relativePath(const QUrl &item, const QUrl &root);
    const StorageScanItem &item() const { return m_item; }
    // The entries of the context menu, in order; run by the menu and by tests.
    void showInFileManager();
    void open();
    void copyPath();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    StorageScanItem m_item;
    const StorageItemActions &m_actions;
};

// The disk-space mode of the storage utilities: the folder and the scan options above, and by the
// model's state the progress of a first scan, the empty state, or the last result (five cards,
// the volume's usage, and an overview, the largest folders and the largest files). A rescan keeps
// the result on screen under a busy indicator in its corner. Errors are the window's to show.
class StorageAnalyzerPane : public QWidget {
    Q_OBJECT
public:
    enum class ResultView { overview, folders, files };

    StorageAnalyzerPane(StorageAnalyzerModel &model, StorageItemActions actions, QWidget *parent = nullptr);

    enum class Content { progress, empty, results };
    Content content() const;
    QPushButton *scanButton() const { return m_scanButton; }
    QPushButton *chooseButton() const { return m_chooseButton; }
    QPushButton *cancelScanButton() const;
    QCheckBox *hiddenToggle() const { return m_hidden; }
    QCheckBox *volumeToggle() const { return m_volume; }
    StorageMetricCard *card(int index) const { return m_cards[index]; }
    QWidget *volumeSection() const { return m_volumeSection; }
    QLabel *volumeText() const { return m_volumeText; }
    QProgressBar *cornerIndicator() const { return m_corner; }
    QLabel *folderTitle() const { return m_title; }
    ResultView resultView() const { return m_resultView; }
    void setResultView(ResultView view);
    // The rows of the list of `view`'s items (the overview's folders and files for `overview`).
    QList<StorageItemRow *> rows(ResultView view) const;
    QList<QLabel *> categoryNames() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader();
    void chooseFolder();
    QWidget *buildResults();
    void showFolder();
    void showState();
    void showResult();
    void placeCorner();

    StorageAnalyzerModel &m_model;
    StorageItemActions m_actions;
    ResultView m_resultView = ResultView::overview;
    QLabel *m_title = nullptr;
    QLabel *m_path = nullptr;
    QPushButton *m_chooseButton = nullptr;
    QPushButton *m_scanButton = nullptr;
    QCheckBox *m_hidden = nullptr;
    QCheckBox *m_volume = nullptr;
    QStackedWidget *m_states = nullptr;
    QWidget *m_progress = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_results = nullptr;
    StorageMetricCard *m_cards[5] = {};
    QWidget *m_volumeSection = nullptr;
    QLabel *m_volumeText = nullptr;
    QProgressBar *m_volumeBar = nullptr;
    QButtonGroup *m_picker = nullptr;
    QStackedWidget *m_views = nullptr;
    QVBoxLayout *m_overviewFolders = nullptr;
    QVBoxLayout *m_overviewFiles = nullptr;
    QVBoxLayout *m_overviewCategories = nullptr;
    QListWidget *m_folderList = nullptr;
    QListWidget *m_fileList = nullptr;
    QProgressBar *m_corner = nullptr;
};
