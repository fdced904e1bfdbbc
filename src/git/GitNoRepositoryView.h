#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>

class GitToolsModel;
class QLabel;
class QProgressBar;
class QPushButton;

// What the git window shows while its model has no snapshot: the folder lies in no work tree, or
// the first reload has not ended. Names the folder and offers to initialise a repository there or
// to clone one; both only ask the window (its confirmation, its clone sheet).
class GitNoRepositoryView : public QWidget {
    Q_OBJECT
public:
    GitNoRepositoryView(GitToolsModel &model, std::function<void()> confirmInitialize,
        std::function<void()> showCloneSheet, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *pathLabel() const { return m_path; }
    QPushButton *initializeButton() const { return m_initialize; }
    QPushButton *cloneButton() const { return m_clone; }
    // The progress row, "Working…".
    QWidget *workingRow() const { return m_working; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateControls();
    void showPath();

    GitToolsModel &m_model;
    QLabel *m_title;
    QLabel *m_path;
    QPushButton *m_initialize;
    QPushButton *m_clone;
    QWidget *m_working;
};
