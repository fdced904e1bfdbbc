#pragma once

#include <QDialog>
#include <QPointer>
#include <QUrl>

class ArchiveInspectorModel;
class ArchiveInspectorPane;
class PaneViewModel;
class QMessageBox;
class QPushButton;
class QStackedWidget;
class StorageAnalyzerModel;
class StorageAnalyzerPane;

// The storage utilities over the main window: the disk-space analyzer of a folder and the archive
// inspector of one archive, one shown at a time by the picker in the header, both keeping their
// state while the window is open. It owns both models; closing it (Close, Escape) releases them,
// which stops a running scan and kills a running archive tool. The models' failures show in one
// alert, "Storage Utilities", whose "OK" clears both. Items of a scan are opened and shown in the
// file manager through `pane`, with its risk question.
class StorageUtilitiesWindow : public QDialog {
    Q_OBJECT
public:
    enum class Mode { storage, archive };

    StorageUtilitiesWindow(const QUrl &folder, const QUrl &archive, PaneViewModel *pane, QWidget *parent = nullptr);
    ~StorageUtilitiesWindow() override;

    // Opens the window on `parent`; it deletes itself when closed.
    static StorageUtilitiesWindow *present(
        QWidget *parent, const QUrl &folder, const QUrl &archive, PaneViewModel *pane);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    StorageAnalyzerModel &storageModel() const { return *m_storageModel; }
    ArchiveInspectorModel &archiveModel() const { return *m_archiveModel; }
    StorageAnalyzerPane *storagePane() const { return m_storagePane; }
    ArchiveInspectorPane *archivePane() const { return m_archivePane; }
    QPushButton *modeButton(Mode mode) const;
    QPushButton *closeButton() const { return m_close; }
    QMessageBox *alert() const { return m_alert; }
    // The height the window asks for with what it shows now.
    int idealHeight() const;
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showMode();
    void showError();
    void followIdealHeight();

    StorageAnalyzerModel *m_storageModel;
    ArchiveInspectorModel *m_archiveModel;
    QPointer<PaneViewModel> m_pane;
    Mode m_mode;
    StorageAnalyzerPane *m_storagePane = nullptr;
    ArchiveInspectorPane *m_archivePane = nullptr;
    QStackedWidget *m_panes = nullptr;
    QPushButton *m_modeButtons[2] = {};
    QPushButton *m_close = nullptr;
    QPointer<QMessageBox> m_alert;
};
