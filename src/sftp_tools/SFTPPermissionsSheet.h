#pragma once

#include "core/FileItem.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class SFTPPermissionsModel;

// The permissions sheet of selected server items: the items with their modes, the octal field,
// the grid of bits and the presets (all views of one text), the recursive choice and Apply. A view
// over SFTPPermissionsModel; a run under way keeps the model after the sheet has closed.
class SFTPPermissionsSheet : public QDialog {
    Q_OBJECT

public:
    SFTPPermissionsSheet(std::shared_ptr<SFTPPermissionsModel> model, QWidget *parent = nullptr);
    ~SFTPPermissionsSheet() override;

    // A sheet for `items` over `window` that deletes itself when it closes; `onApplied` runs after
    // every apply run.
    static SFTPPermissionsSheet *present(
        QWidget *window, const QList<FileItem> &items, std::function<void()> onApplied);

    SFTPPermissionsModel &model() const { return *m_model; }
    // The checkbox of `mask` in the grid.
    QCheckBox *bitBox(quint32 mask) const;

private:
    void refresh();

    std::shared_ptr<SFTPPermissionsModel> m_model;
    QList<std::pair<quint32, QCheckBox *>> m_bits;
    QWidget *m_grid;
    QLineEdit *m_field;
    QLabel *m_preview;
    QList<QPushButton *> m_presets;
    QCheckBox *m_recursive;
    QLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_apply;
};
