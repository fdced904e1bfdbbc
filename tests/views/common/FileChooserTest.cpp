#include "views/common/FileChooser.h"

#include "support/FileDialogDriver.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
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

namespace {

// The home folder as a user's holds it: "Documents", and "id_test" in ".ssh".
void layOutHome()
{
    const QString home = QDir::homePath();
    ASSERT_TRUE(QDir(home).mkpath(QStringLiteral("Documents")));
    ASSERT_TRUE(QDir(home).mkpath(QStringLiteral(".ssh")));
    QFile key(home + QStringLiteral("/.ssh/id_test"));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
}

// The key chooser of the connect sheet, as it asks: hidden entries shown, in ~/.ssh. Cancelled
// once it lists the key.
void openAndCancelTheKeyChooser(QWidget &window)
{
    QPointer<QFileDialog> dialog = FileChooser::open(&window,
        { .pick = Pick::file, .start = QDir::homePath() + QStringLiteral("/.ssh"), .showHidden = true },
        [](const FileChooser::Choice &) {});
    ASSERT_TRUE(waitUntil([&] { return listedNames(*dialog).contains(QStringLiteral("id_test")); }));
    cancelButton(*dialog)->click();
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));
}

// The choosers that show no hidden entries, as the app asks for them: a folder to analyze from
// the pane's folder, or from where the last chooser was; a file to inspect and a name to save
// from there; files and folders to upload from home.
struct PlainChooser {
    const char *label;
    FileChooser::Request request;
};

QList<PlainChooser> plainChoosers()
{
    const QString home = QDir::homePath();
    return {
        { "folder from home", { .pick = Pick::folder, .start = home } },
        { "folder from the last", { .pick = Pick::folder } },
        { "file from the last", { .pick = Pick::file } },
        { "name from the last", { .pick = Pick::saveName } },
        { "upload from home", { .pick = Pick::filesAndFolders, .start = home } },
    };
}

// Opens `chooser`, reads the rows it lists, and says where it opens inside a hidden folder, lists
// a hidden entry, or offers a hidden folder in its "Look in" history; then cancels it.
QStringList hiddenEntriesShown(QWidget &window, const PlainChooser &chooser)
{
    const QString home = QDir::homePath();
    const auto inHiddenFolder = [](const QString &path) { return path.contains(QStringLiteral("/.")); };
    const QString label = QString::fromLatin1(chooser.label) + QStringLiteral(": ");
    QStringList shown;
    QPointer<QFileDialog> dialog = FileChooser::open(&window, chooser.request, [](const FileChooser::Choice &) {});
    const QString folder = dialog->directory().absolutePath();
    if (inHiddenFolder(folder))
        shown << label + QStringLiteral("opens on ") + folder;
    // Home is listed once "Documents" is; another folder once it lists anything.
    waitUntil(
        [&] {
            const QStringList names = listedNames(*dialog);
            return folder == home ? names.contains(QStringLiteral("Documents")) : !names.isEmpty();
        },
        folder == home ? 30000 : 2000);
    for (const QString &name : listedNames(*dialog)) {
        if (name.startsWith(QLatin1Char('.')))
            shown << label + QStringLiteral("lists ") + name;
    }
    for (const QString &visited : dialog->history()) {
        if (inHiddenFolder(visited))
            shown << label + QStringLiteral("offers ") + visited;
    }
    cancelButton(*dialog)->click();
    waitUntil([&] { return dialog.isNull(); });
    return shown;
}

// What a restarted run of the test is given: the file Qt's dialog left, and which chooser opens.
constexpr const char *rememberedStateVariable = "CORVALENT_TEST_REMEMBERED_FILE_DIALOG";
constexpr const char *chooserVariable = "CORVALENT_TEST_CHOOSER";

// Qt's own file dialog keeps the folder it showed last (and the ones before) in a settings file
// of its own, read by every later dialog, in this run and the next.
QString qtDialogStateFile()
{
    return QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
}

} // namespace

// The key chooser shows ~/.ssh and its hidden neighbours; no chooser opened after it, which shows
// no hidden entries, opens in ~/.ssh or lists it.
TEST(FileChooser, NoChooserListsAHiddenFolderAfterTheKeyChooser)
{
    layOutHome();
    QWidget window;
    window.resize(900, 600);
    window.show();
    QStringList shown;
    for (const PlainChooser &chooser : plainChoosers()) {
        openAndCancelTheKeyChooser(window);
        shown << hiddenEntriesShown(window, chooser);
    }
    EXPECT_EQ(shown, QStringList());

    // The key chooser still shows hidden entries: its keys, and ~/.ssh itself above them.
    QPointer<QFileDialog> keys = FileChooser::open(&window,
        { .pick = Pick::file, .start = QDir::homePath() + QStringLiteral("/.ssh"), .showHidden = true },
        [](const FileChooser::Choice &) {});
    ASSERT_TRUE(waitUntil([&] { return listedNames(*keys).contains(QStringLiteral("id_test")); }));
    goUp(*keys);
    EXPECT_TRUE(waitUntil([&] { return listedNames(*keys).contains(QStringLiteral(".ssh")); }));
    cancelButton(*keys)->click();
}

// After a restart, a chooser reads what the key chooser of the run before left in Qt's file: a
// new run of this program for each chooser, given that file, lists no hidden folder either.
TEST(FileChooser, NoChooserListsAHiddenFolderTheKeyChooserLeftForTheNextRun)
{
    const QString homeMark = QStringLiteral("@HOME@");
    if (const QByteArray remembered = qgetenv(rememberedStateVariable); !remembered.isEmpty()) {
        // The next run, started from home as a desktop starts it, with the file the last one left.
        layOutHome();
        QDir::setCurrent(QDir::homePath());
        QFile state(qtDialogStateFile());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(state).path()));
        ASSERT_TRUE(state.open(QIODevice::WriteOnly));
        state.write(QString::fromUtf8(remembered).replace(homeMark, QDir::homePath()).toUtf8());
        state.close();
        QWidget window;
        window.resize(900, 600);
        window.show();
        const PlainChooser chooser = plainChoosers().at(qEnvironmentVariableIntValue(chooserVariable));
        EXPECT_EQ(hiddenEntriesShown(window, chooser), QStringList());
        return;
    }
    layOutHome();
    {
        QWidget window;
        window.show();
        openAndCancelTheKeyChooser(window);
    }
    QFile state(qtDialogStateFile());
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    const QString left = QString::fromUtf8(state.readAll());
    ASSERT_TRUE(left.contains(QStringLiteral("lastVisited=file://") + QDir::homePath() + QStringLiteral("/.ssh")))
        << left.toStdString();

    const ::testing::TestInfo &current = *::testing::UnitTest::GetInstance()->current_test_info();
    for (int chooser = 0; chooser < plainChoosers().size(); ++chooser) {
        QProcess next;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(rememberedStateVariable), QString(left).replace(QDir::homePath(), homeMark));
        environment.insert(QLatin1String(chooserVariable), QString::number(chooser));
        next.setProcessEnvironment(environment);
        next.setProcessChannelMode(QProcess::MergedChannels);
        next.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=%1.%2")
                    .arg(QLatin1String(current.test_suite_name()), QLatin1String(current.name())) });
        ASSERT_TRUE(next.waitForFinished(120000)) << plainChoosers().at(chooser).label;
        const QByteArray output = next.readAll();
        EXPECT_EQ(next.exitCode(), 0) << output.constData();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.constData();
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
