#include "views/common/FileChooser.h"

#include "support/FileDialogDriver.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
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

// Each dialog lists hidden entries as its own request says, whatever the dialogs before it showed.
TEST(FileChooser, HiddenEntriesAreListedOnlyWhenAskedFor)
{
    const struct {
        Pick pick;
        bool showHidden;
    } cases[] = {
        { Pick::file, false },
        { Pick::file, true },
        { Pick::folder, false },
        { Pick::folder, true },
        { Pick::file, false },
        { Pick::folder, true },
        { Pick::folder, false },
    };
    int step = 0;
    for (const auto &c : cases) {
        Asker asker;
        QPointer<QFileDialog> dialog = asker.ask(
            { .pick = c.pick, .start = asker.tree.path(QStringLiteral("start")), .showHidden = c.showHidden });
        ASSERT_TRUE(clickEntry(*dialog, QStringLiteral("inner"))) << step;
        EXPECT_EQ(listedNames(*dialog).contains(QStringLiteral(".keys")), c.showHidden) << step;
        // Chosen, as a key is: a dialog that closes with an answer leaves its settings behind.
        const QString entry = c.pick == Pick::file ? QStringLiteral("note.txt") : QStringLiteral("inner");
        ASSERT_TRUE(clickEntry(*dialog, entry)) << step;
        acceptButton(*dialog)->click();
        ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); })) << step;
        EXPECT_EQ(asker.answers.size(), 1) << step;
        ++step;
    }
}

// A folder pick opens on the folder it is given, or on the nearest one above it that exists, with
// nothing typed in the name field: the confirm button takes the folder shown at once.
TEST(FileChooser, AFolderPickOpensOnTheNearestExistingFolderReadyToChoose)
{
    const struct {
        const char *start; // relative to the tree
        const char *shown;
    } cases[] = {
        { "start/inner", "start/inner" },
        { "start/new-folder", "start" },
        { "start/new/deeper/still", "start" },
        { "start/note.txt/below", "start" },
        { "elsewhere/x.txt", "elsewhere" },
    };
    for (const auto &c : cases) {
        Asker asker;
        QPointer<QFileDialog> dialog
            = asker.ask({ .pick = Pick::folder, .start = asker.tree.path(QString::fromLatin1(c.start)) });
        ASSERT_EQ(waitForDialog(&asker.window), dialog) << c.start;
        const QString shown = asker.tree.path(QString::fromLatin1(c.shown));
        EXPECT_EQ(dialog->directory().absolutePath(), shown) << c.start;
        EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text(), QString()) << c.start;
        ASSERT_TRUE(waitUntil([&] { return acceptButton(*dialog)->isEnabled(); })) << c.start;
        acceptButton(*dialog)->click();
        ASSERT_EQ(asker.answers.size(), 1) << c.start;
        EXPECT_EQ(asker.answers[0].path(), shown) << c.start;
    }
}

// The message shows on a line of its own above the controls, wrapped within the dialog, and the
// folder box keeps its label and at least its width.
TEST(FileChooser, TheMessageLeavesTheFolderBoxItsLabelAndItsRoom)
{
    const QString message = QStringLiteral("Selected items will be downloaded here, into the folder chosen below, "
                                           "each under its own name, as they are on the server.");
    QMap<bool, int> boxWidths;
    for (const bool withMessage : { false, true }) {
        Asker asker;
        QPointer<QFileDialog> dialog = asker.ask({ .pick = Pick::folder,
            .start = asker.tree.path(QStringLiteral("start")),
            .message = withMessage ? message : QString() });
        ASSERT_EQ(waitForDialog(&asker.window), dialog);
        dialog->resize(640, 480);
        QCoreApplication::processEvents();
        const auto *lookIn = dialog->findChild<QLabel *>(QStringLiteral("lookInLabel"));
        const auto *box = dialog->findChild<QWidget *>(QStringLiteral("lookInCombo"));
        ASSERT_TRUE(lookIn && box);
        EXPECT_EQ(lookIn->text(), QStringLiteral("Look in:")) << withMessage;
        EXPECT_TRUE(lookIn->isVisible()) << withMessage;
        EXPECT_GE(lookIn->width(), lookIn->sizeHint().width()) << withMessage;
        boxWidths[withMessage] = box->width();
        QStringList shownTexts;
        for (const QLabel *label : dialog->findChildren<QLabel *>()) {
            if (label->isVisible() && label->text() == message) {
                shownTexts << label->text();
                const QRect place(label->mapTo(dialog.data(), QPoint()), label->size());
                EXPECT_TRUE(dialog->rect().contains(place)) << "the message lies within the dialog";
                EXPECT_LE(place.bottom(), box->mapTo(dialog.data(), QPoint()).y()) << "the message lies above the box";
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "every line of it shows";
            }
        }
        EXPECT_EQ(shownTexts.size(), withMessage ? 1 : 0);
        cancelButton(*dialog)->click();
    }
    EXPECT_GE(boxWidths[true], 300);
    EXPECT_GE(boxWidths[true], boxWidths[false]);
}
