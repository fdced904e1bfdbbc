#pragma once

#include "inspect/HexEditorModel.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

class HexGrid;
class QButtonGroup;
class QLabel;
class QLineEdit;

class QPushButton;
class QStackedWidget;

// The hex editor sheet over one local file: a toolbar (undo, redo, copy, paste, save), a search
// and go-to bar, and the grid of bytes. Everything it knows lives in its HexEditorModel, made
// with the sheet and read once when the sheet is first shown; the sheet keeps only the texts of
// its two fields and the search mode. Every message of the model shows in the alert "Hex Editor";
// a save that finds the file changed on disk asks, in a box of its own over the sheet, whether to
// save anyway, reload or cancel (the default). Closing never asks: unsaved edits go with the model.
class HexEditorView : public QDialog {
    Q_OBJECT
public:
    explicit HexEditorView(const FileItem &item, QWidget *parent = nullptr);

    // Opens a sheet over `window` that deletes itself when it closes.
    static HexEditorView *present(QWidget *window, const FileItem &item);

    HexEditorModel &model() { return m_model; }
    HexGrid *grid() const { return m_grid; }
    QMessageBox *alert() const { return m_alert; }
    QMessageBox *changedOnDiskBox() const { return m_changedOnDisk; }
    HexSearchMode searchMode() const { return m_searchMode; }
    void setSearchMode(HexSearchMode mode);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeToolbar(QWidget *parent);
    QWidget *makeSearchBar(QWidget *parent);
    QWidget *makeEditor(QWidget *parent);
    void refresh();
    void showAlert();
    void askAboutChangeOnDisk();

    HexEditorModel m_model;
    HexSearchMode m_searchMode = HexSearchMode::hex;
    bool m_loadStarted = false;
    QPushButton *m_undo = nullptr;
    QPushButton *m_redo = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_paste = nullptr;
    QLabel *m_selectionCount = nullptr;
    QPushButton *m_save = nullptr;
    QButtonGroup *m_modes = nullptr;
    QLineEdit *m_query = nullptr;
    QLineEdit *m_offset = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_editor = nullptr;
    QWidget *m_failure = nullptr;
    HexGrid *m_grid = nullptr;
    QPointer<QMessageBox> m_alert;
    QPointer<QMessageBox> m_changedOnDisk;
};
