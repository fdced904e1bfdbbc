#pragma once

#include <QFileDialog>
#include <QPointer>

#include <QCoroTask>

#include <functional>

// Qt's own file dialog asking for one name to write, which looks at the name the app will really
// write before it answers. Qt's dialog asks before replacing the name it shows; an app that
// completes the name afterwards ("beach.v2" written as "beach.v2.jpg") would replace a file nobody
// asked about, and a name the app must refuse (the file a copy is made from) was accepted first and
// refused later without a word. Here the confirm button (or Return, or a double click) hands the
// name to `completedPath`, looks at the result off the GUI thread, and then:
// - a folder typed or chosen is opened, as in any file dialog;
// - a name `refusal` gives a reason for is refused in a message over the dialog, which stays open;
// - an existing file is replaced only once the user agrees in a question naming that very file;
// - otherwise the dialog answers with the path at once.
// The answer is `filesSelected` with the one completed path, then the dialog closes;
// `replacesExisting` tells whether the user agreed to replace a file there.
class SaveNameDialog : public QFileDialog {
    Q_OBJECT
public:
    using CompletedPath = std::function<QString(const QString &path, const QString &nameFilter)>;
    using Refusal = std::function<QString(const QString &path)>;

    // `refusal` runs on the thread pool; either may be empty.
    SaveNameDialog(
        QWidget *parent, const QString &title, const QString &start, CompletedPath completedPath, Refusal refusal);

    bool replacesExisting() const { return m_replacesExisting; }
    void accept() override;

private:
    static QCoro::Task<> lookAndAnswer(QPointer<SaveNameDialog> dialog, QString given, QString path);
    void refuse(const QString &reason);
    void askToReplace(const QString &path);
    void finish(const QString &path, bool replaces);

    CompletedPath m_completedPath;
    Refusal m_refusal;
    bool m_looking = false;
    bool m_replacesExisting = false;
};
