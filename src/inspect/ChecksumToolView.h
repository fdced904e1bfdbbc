#pragma once

#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QPointer>

#include <memory>

class ChecksumToolModel;
class QLabel;

class QPushButton;
class QStackedWidget;
class QVBoxLayout;
struct FileChecksums;
struct FileItem;

// The checksum sheet: the four digests of each chosen file, each with its copy button, and "Copy
// All". The run starts when the sheet is first shown; the sheet shows its progress while it runs,
// then the files that could be read, and the failures together in the alert "Checksum". Closing
// the sheet in any way releases its model, which stops the run and publishes nothing.
class ChecksumToolView : public QDialog {
    Q_OBJECT
public:
    explicit ChecksumToolView(const QList<FileItem> &items, QWidget *parent = nullptr);
    ~ChecksumToolView() override;

    // Opens a sheet over `window` that deletes itself when it closes.
    static ChecksumToolView *present(QWidget *window, const QList<FileItem> &items);

    // The model while the sheet is open; none once it has closed.
    ChecksumToolModel *model() const { return m_model.get(); }
    QMessageBox *alert() const { return m_alert; }

    // Clears the clipboard and puts `text` on it as plain text.
    static void copyToPasteboard(const QString &text);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void rebuildResults();
    void showAlert();
    QWidget *section(const FileChecksums &checksums, QWidget *parent);

    std::unique_ptr<ChecksumToolModel> m_model;
    bool m_started = false;
    QPushButton *m_copyAll;
    QPushButton *m_calculate;
    QStackedWidget *m_content;
    QWidget *m_progress;
    QLabel *m_progressText;
    QWidget *m_empty;
    QWidget *m_list;
    QVBoxLayout *m_sections;
    QPointer<QMessageBox> m_alert;
};
