#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class QLineEdit;
class QPushButton;

// The sheet that names a repository to clone and the new folder to clone it into. It checks only
// that neither text is blank, hands both on as typed and closes; the clone, its progress and its
// failures are the window's. The destination starts as the window's folder with
// "cloned-repository" appended.
class GitCloneSheet : public QDialog {
    Q_OBJECT
public:
    using CloneAction = std::function<void(const QString &source, const QString &destinationPath)>;

    GitCloneSheet(const QUrl &defaultDestination, CloneAction onClone, QWidget *parent = nullptr);

    // Opens the sheet window-modal over `parent`; it deletes itself when closed.
    static GitCloneSheet *present(QWidget *parent, const QUrl &defaultDestination, CloneAction onClone);

    QLineEdit *sourceField() const { return m_source; }
    QLineEdit *destinationField() const { return m_destination; }
    QPushButton *chooseButton() const { return m_choose; }
    QPushButton *cloneButton() const { return m_clone; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void chooseDestination();
    void updateControls();

    CloneAction m_onClone;
    // The window's folder, which a relative destination is taken from.
    QString m_folder;
    QLineEdit *m_source;
    QLineEdit *m_destination;
    QPushButton *m_choose;
    QPushButton *m_clone;
    QPushButton *m_cancel;
};
