#include "views/common/FileChooser.h"

#include "support/FileDialogDriver.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace FileDialogDriver;
using FileChooser::Pick;

namespace {

// A window whose button asks, and the answers it got. The folder "start" holds the folder "inner",
// the file "note.txt" and the hidden folder ".keys"; "elsewhere" holds "x.txt".
struct Asker {
    TempTree tree;
    QWidget window;
    QPointer<QPushButton> button = new QPushButton(QStringLiteral("Ask"), &window);
    QList<FileChooser::Choice> answers;

    Asker()
    {
        tree.makeFolder(QStringLiteral("start/inner"));
        tree.makeFolder(QStringLiteral("start/.keys"));
        tree.writeFile(QStringLiteral("start/note.txt"), "n");
        tree.writeFile(QStringLiteral("elsewhere/x.txt"), "x");
        window.resize(900, 600);
        window.show();
    }
    QFileDialog *ask(const FileChooser::Request &request)
    {
        return FileChooser::open(button, request, [this](const FileChooser::Choice &choice) { answers << choice; });
    }
};

// Presses `button` of the question the dialog asks in a nested loop of its own, once it shows;
// the flag tells when it has been pressed.
std::shared_ptr<bool> answerQuestionWith(QMessageBox::StandardButton button, std::shared_ptr<bool> pressed = {})
{
    if (!pressed)
        pressed = std::make_shared<bool>(false);
    QTimer::singleShot(10, [button, pressed] {
        if (auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            question->button(button)->click();
            *pressed = true;
        } else {
            answerQuestionWith(button, pressed);
        }
    });
    return pressed;
}

} // namespace

TEST(FileChooser, ATypedOrClickedFolderOrFileIsTheAnswerAndTheDialogGoes)
{
    struct Case {
        Pick pick;
        bool typed;
        QString entry; // relative to the tree
    };
    const Case cases[] = {
        { Pick::folder, true, QStringLiteral("elsewhere") },
        { Pick::folder, false, QStringLiteral("start/inner") },
        { Pick::file, true, QStringLiteral("elsewhere/x.txt") },
        { Pick::file, false, QStringLiteral("start/note.txt") },
    };
    for (const Case &c : cases) {
        const std::string label = c.entry.toStdString() + (c.typed ? ", typed" : ", clicked");
        Asker asker;
        QPointer<QFileDialog> dialog = asker.ask({ .pick = c.pick,
            .title = QStringLiteral("Pick One"),
            .acceptLabel = QStringLiteral("Take It"),
            .start = asker.tree.path(QStringLiteral("start")) });
        ASSERT_EQ(waitForDialog(&asker.window), dialog) << label;
        EXPECT_EQ(dialog->parentWidget(), &asker.window) << label;
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal) << label;
        EXPECT_EQ(QApplication::activeModalWidget(), dialog) << label;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Pick One")) << label;
        EXPECT_EQ(acceptButton(*dialog)->text(), QStringLiteral("Take It")) << label;
        EXPECT_EQ(dialog->directory().absolutePath(), asker.tree.path(QStringLiteral("start"))) << label;
        // A folder pick lists folders alone.
        ASSERT_TRUE(clickEntry(*dialog, QStringLiteral("inner"))) << label;
        EXPECT_EQ(listedNames(*dialog).contains(QStringLiteral("note.txt")), c.pick == Pick::file) << label;

        QSignalSpy urls(dialog.data(), &QFileDialog::urlSelected);
        if (c.typed) {
            typeAndReturn(*dialog, asker.tree.path(c.entry));
        } else {
            ASSERT_TRUE(clickEntry(*dialog, c.entry.section(QLatin1Char('/'), -1))) << label;
            acceptButton(*dialog)->click();
        }
        ASSERT_EQ(asker.answers.size(), 1) << label;
        EXPECT_EQ(asker.answers[0].paths, QStringList { asker.tree.path(c.entry) }) << label;
        EXPECT_EQ(asker.answers[0].nameFilter, QString()) << label;
        EXPECT_EQ(urls.count(), 0) << label << ": Qt's own dialog answers through filesSelected alone";
        EXPECT_TRUE(waitUntil([&] { return dialog.isNull(); })) << label << ": deleted once closed";
    }
}

// A folder or file to open must exist: a missing name gets the dialog's own notice, no answer.
TEST(FileChooser, AMissingFolderOrFileIsNoAnswer)
{
    for (const Pick pick : { Pick::folder, Pick::file }) {
        Asker asker;
        QPointer<QFileDialog> dialog = asker.ask({ .pick = pick, .start = asker.tree.path(QStringLiteral("start")) });
        ASSERT_TRUE(dialog);
        const auto noticed = answerQuestionWith(QMessageBox::Ok);
        typeAndReturn(*dialog, asker.tree.path(QStringLiteral("start/missing")));
        EXPECT_TRUE(*noticed) << int(pick);
        EXPECT_TRUE(dialog && dialog->isVisible()) << int(pick);
        EXPECT_TRUE(asker.answers.isEmpty()) << int(pick);
    }
}

TEST(FileChooser, CancelAndAnAskerThatIsGoneGetNoAnswer)
{
    Asker asker;
    const FileChooser::Request request { .pick = Pick::folder, .start = asker.tree.path(QStringLiteral("start")) };
    QPointer<QFileDialog> dialog = asker.ask(request);
    ASSERT_TRUE(clickEntry(*dialog, QStringLiteral("inner")));
    cancelButton(*dialog)->click();
    EXPECT_TRUE(waitUntil([&] { return dialog.isNull(); }));
    EXPECT_TRUE(asker.answers.isEmpty());

    dialog = asker.ask(request);
    delete asker.button;
    ASSERT_TRUE(dialog);
    typeAndReturn(*dialog, asker.tree.path(QStringLiteral("elsewhere")));
    EXPECT_TRUE(waitUntil([&] { return dialog.isNull(); }));
    EXPECT_TRUE(asker.answers.isEmpty());
}

TEST(FileChooser, ASaveNameIsProposedAndAnExistingOneIsTheAnswerOnlyOnceTheUserAgrees)
{
    Asker asker;
    const FileChooser::Request request { .pick = Pick::saveName,
        .title = QStringLiteral("Save It"),
        .start = asker.tree.path(QStringLiteral("start")),
        .proposedName = QStringLiteral("Report.zip"),
        .nameFilters = { QStringLiteral("ZIP (*.zip)"), QStringLiteral("Text (*.txt)") } };
    QPointer<QFileDialog> dialog = asker.ask(request);
    ASSERT_EQ(waitForDialog(&asker.window), dialog);
    EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text(), QStringLiteral("Report.zip"));
    EXPECT_EQ(acceptButton(*dialog)->text(), QStringLiteral("&Save"));
    acceptButton(*dialog)->click();
    ASSERT_TRUE(waitUntil([&] { return asker.answers.size() == 1; }));
    EXPECT_EQ(asker.answers[0].path(), asker.tree.path(QStringLiteral("start/Report.zip")));
    EXPECT_EQ(asker.answers[0].nameFilter, QStringLiteral("ZIP (*.zip)"));
    EXPECT_FALSE(asker.answers[0].replacesExisting);

    // An existing name: Cancel keeps the dialog up with no answer; Replace answers with it.
    dialog = asker.ask(request);
    dialog->selectNameFilter(QStringLiteral("Text (*.txt)"));
    const QString question = QStringLiteral("“note.txt” already exists. Do you want to replace it?");
    EXPECT_EQ(typeAndAnswer(*dialog, QStringLiteral("note.txt"), QStringLiteral("Cancel")), question);
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(asker.answers.size(), 1);
    EXPECT_EQ(typeAndAnswer(*dialog, QStringLiteral("note.txt"), QStringLiteral("Replace")), question);
    ASSERT_TRUE(waitUntil([&] { return asker.answers.size() == 2; }));
    EXPECT_EQ(asker.answers[1].path(), asker.tree.path(QStringLiteral("start/note.txt")));
    EXPECT_EQ(asker.answers[1].nameFilter, QStringLiteral("Text (*.txt)"));
    EXPECT_TRUE(asker.answers[1].replacesExisting);
    EXPECT_TRUE(waitUntil([&] { return dialog.isNull(); }));
}

// An app that completes names is asked about, and answered with, the completed name; a name it
// refuses is refused in the dialog with its reason; a typed folder is opened, whatever the app
// would make of its name.
TEST(FileChooser, ASaveNameIsAskedAboutAndRefusedAsTheAppCompletesIt)
{
    Asker asker;
    asker.tree.writeFile(QStringLiteral("start/locked.txt"), "l");
    QPointer<QFileDialog> dialog = asker.ask({ .pick = Pick::saveName,
        .start = asker.tree.path(QStringLiteral("start")),
        .completedPath
        = [](const QString &path,
              const QString &) { return path.endsWith(QLatin1String(".txt")) ? path : path + QStringLiteral(".txt"); },
        .refusal =
            [](const QString &path) {
                return path.endsWith(QLatin1String("/locked.txt")) ? QStringLiteral("Not locked.txt") : QString();
            } });
    ASSERT_TRUE(dialog);
    EXPECT_EQ(typeAndAnswer(*dialog, QStringLiteral("locked"), QStringLiteral("OK")), QStringLiteral("Not locked.txt"));
    ASSERT_TRUE(dialog && dialog->isVisible());
    typeAndReturn(*dialog, QStringLiteral("inner"));
    ASSERT_TRUE(waitUntil([&] { return dialog->directory().absolutePath() == asker.tree.path("start/inner"); }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(asker.answers.isEmpty());
    typeAndReturn(*dialog, QStringLiteral("new"));
    ASSERT_TRUE(waitUntil([&] { return asker.answers.size() == 1; }));
    EXPECT_EQ(asker.answers[0].path(), asker.tree.path(QStringLiteral("start/inner/new.txt")));
    EXPECT_FALSE(asker.answers[0].replacesExisting);

    dialog = asker.ask({ .pick = Pick::saveName,
        .start = asker.tree.path(QStringLiteral("start")),
        .completedPath = [](const QString &path, const QString &) { return path + QStringLiteral(".txt"); } });
    EXPECT_EQ(typeAndAnswer(*dialog, QStringLiteral("note"), QStringLiteral("Replace")),
        QStringLiteral("“note.txt” already exists. Do you want to replace it?"));
    ASSERT_TRUE(waitUntil([&] { return asker.answers.size() == 2; }));
    EXPECT_EQ(asker.answers[1].path(), asker.tree.path(QStringLiteral("start/note.txt")));
    EXPECT_TRUE(asker.answers[1].replacesExisting);
}

TEST(FileChooser, FilesAndFoldersAnswerWithAClickedFolderInsteadOfOpeningIt)
{
    Asker asker;
    QPointer<QFileDialog> dialog = asker.ask({ .pick = Pick::filesAndFolders,
        .acceptLabel = QStringLiteral("Choose"),
        .start = asker.tree.path(QStringLiteral("start")) });
    ASSERT_TRUE(clickEntry(*dialog, QStringLiteral("inner")));
    acceptButton(*dialog)->click();
    ASSERT_EQ(asker.answers.size(), 1);
    EXPECT_EQ(asker.answers[0].paths, QStringList { asker.tree.path(QStringLiteral("start/inner")) });
    EXPECT_TRUE(waitUntil([&] { return dialog.isNull(); }));
}

TEST(FileChooser, HiddenEntriesAreListedOnlyWhenAskedFor)
{
    for (const bool showHidden : { false, true }) {
        Asker asker;
        QFileDialog *dialog = asker.ask(
            { .pick = Pick::file, .start = asker.tree.path(QStringLiteral("start")), .showHidden = showHidden });
        ASSERT_TRUE(clickEntry(*dialog, QStringLiteral("note.txt")));
        EXPECT_EQ(listedNames(*dialog).contains(QStringLiteral(".keys")), showHidden);
        cancelButton(*dialog)->click();
    }
}
