#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// A question with one text field: the new-folder, new-file and rename prompts. Window-modal and
// non-blocking (`open`); it checks nothing, so an empty or invalid name reaches the model, which
// explains the problem. `confirmed` carries the text as typed; any other way of closing is a
// cancel.
class PanePrompt : public QDialog {
    Q_OBJECT
public:
    PanePrompt(const QString &title, const QString &placeholder, const QString &message, const QString &confirmTitle,
        QWidget *parent);

    QLineEdit *field() const { return m_field; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    // Shows the prompt with `text` in the field, selected; with `selectsStem`, all but a file
    // name's extension is selected, so typing replaces the name and keeps its type.
    void present(const QString &text, bool selectsStem = false);

Q_SIGNALS:
    void confirmed(const QString &text);

private:
    QLineEdit *m_field;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
};
