#pragma once

#include <QWidget>

class GitToolsModel;
class QPlainTextEdit;
class QPushButton;

// The .gitignore tab: the top-level .gitignore's text in an editor bound to the model, and
// "Save .gitignore". What is typed and not saved gives way to the file's text at the next reload.
class GitIgnoreTab : public QWidget {
    Q_OBJECT
public:
    explicit GitIgnoreTab(GitToolsModel &model, QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }
    QPushButton *saveButton() const { return m_save; }

private:
    void updateControls();

    GitToolsModel &m_model;
    QPlainTextEdit *m_editor;
    QPushButton *m_save;
};
