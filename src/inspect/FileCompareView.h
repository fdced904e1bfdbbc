#pragma once

#include "inspect/FileComparisonModel.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

#include <optional>

class FileCompareHexView;
class FileCompareSummary;
class FileCompareTextView;
class QLabel;
class QPushButton;
class QStackedWidget;

// The file-compare sheet over two items, local or on SFTP servers: a header bar with the
// direction buttons, "Compare Again" and "Close", the two files' names, sizes and paths, the
// banner of the last backup, and the result as text rows, a hex table or digests and sizes. Its
// FileComparisonModel holds every comparison state; the sheet keeps only the direction of an apply
// that waits for confirmation, and its result views their search and page. It compares once when
// first shown; failures show in the alert "Compare Files".
class FileCompareView : public QDialog {
    Q_OBJECT
public:
    FileCompareView(const FileItem &left, const FileItem &right, QWidget *parent = nullptr);

    // Opens a sheet over `window` that deletes itself when it closes; one opened before over the
    // same window closes first. `onFolderChanged` is told the folder of every apply's target (see
    // FileComparisonModel::setFolderChangeHandler).
    static FileCompareView *present(QWidget *window, const FileItem &left, const FileItem &right,
        std::function<void(const QUrl &folder)> onFolderChanged = {});

    FileComparisonModel &model() { return m_model; }
    FileCompareTextView *textView() const { return m_text; }
    FileCompareHexView *hexView() const { return m_hex; }
    FileCompareSummary *summary() const { return m_summary; }
    QMessageBox *alert() const { return m_alert; }
    QMessageBox *confirmation() const { return m_confirmation; }
    std::optional<bool> pendingCopyFromLeft() const { return m_pendingCopyFromLeft; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeHeaderBar(QWidget *parent);
    QWidget *makeResultPage(QWidget *parent);
    QWidget *makeFileHeader(bool left, QWidget *parent);
    void refresh();
    void showResult();
    void showAlert();
    void askToApply(bool copyFromLeft);

    FileComparisonModel m_model;
    bool m_compareStarted = false;
    std::optional<bool> m_pendingCopyFromLeft;

    QPushButton *m_leftToRight = nullptr;
    QPushButton *m_rightToLeft = nullptr;
    QPushButton *m_compareAgain = nullptr;
    QStackedWidget *m_area = nullptr;
    QWidget *m_comparing = nullptr;
    QWidget *m_unavailable = nullptr;
    QWidget *m_resultPage = nullptr;
    QLabel *m_leftSize = nullptr;
    QLabel *m_rightSize = nullptr;
    QWidget *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    QStackedWidget *m_results = nullptr;
    FileCompareTextView *m_text = nullptr;
    FileCompareHexView *m_hex = nullptr;
    FileCompareSummary *m_summary = nullptr;
    QPointer<QMessageBox> m_alert;
    QPointer<QMessageBox> m_confirmation;
};
