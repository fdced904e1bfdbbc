/*
 * Opens files with registered test applications that record their arguments, and checks who was
 * started and with what. The fixture installs those applications before each test and provides a
 * temporary folder. A launch returns before the application has run, so the tests wait for its
 * record and then compare the arguments. The remaining tests cover the list of applications for a
 * file, the errors for a failed launch, and the recognition and direct start of AppImages.
 */
#include "platform/DesktopApplications.h"
#include "platform/AppError.h"

#include "support/TestApplications.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using TestApplications::editorID;
using TestApplications::recordedCalls;
using TestApplications::viewerID;

namespace {

class DesktopApplicationsTest : public ::testing::Test {
protected:
    // The tests count recorded calls from zero, so each one relies on this setup leaving no calls
    // of an earlier test behind.
    void SetUp() override { TestApplications::install(); }
    TempTree tree;
};

// Characters a shell would act on: the launcher must pass the path as one untouched argument.
const QString awkwardName = QStringLiteral("it's a $(touch pwned) `x` \"note\" ; & | *.txt");

} // namespace

TEST_F(DesktopApplicationsTest, DefaultApplicationReceivesThePathAsOneArgument)
{
    const QString file = tree.writeFile(awkwardName, "hello\n");
    DesktopApplications::openWithDefault(file);
    // The application runs as a process of its own, so its record appears some time after the
    // call. This is an assertion because first() below needs a non-empty list.
    ASSERT_TRUE(waitUntil([] { return recordedCalls(editorID).size() == 1; }));
    // Comparing the whole list catches a name split at its spaces as well as one whose quotes or
    // $( ) were interpreted.
    EXPECT_EQ(recordedCalls(editorID).first(), QStringList { file });
    EXPECT_TRUE(recordedCalls(viewerID).isEmpty());
}

TEST_F(DesktopApplicationsTest, ChosenApplicationOpensTheFileInsteadOfTheDefault)
{
    const QString file = tree.writeFile(awkwardName, "hello\n");
    DesktopApplications::openWith(file, viewerID);
    ASSERT_TRUE(waitUntil([] { return recordedCalls(viewerID).size() == 1; }));
    EXPECT_EQ(recordedCalls(viewerID).first(), QStringList { file });
    // This is looked at after the viewer's record has arrived; before that, an empty list would
    // say little.
    EXPECT_TRUE(recordedCalls(editorID).isEmpty());
}

TEST_F(DesktopApplicationsTest, ListsTheRegisteredApplicationsDefaultFirst)
{
    const QList<DesktopApplication> forText
        = DesktopApplications::applicationsFor(tree.writeFile(QStringLiteral("notes.txt"), "hello\n"));
    ASSERT_FALSE(forText.isEmpty());
    // Identifier, shown name and icon name are compared together, so the entry must carry all
    // three and not just be in the right place.
    EXPECT_EQ(forText.first(),
        (DesktopApplication { editorID, QStringLiteral("Test Editor"), QStringLiteral("accessories-text-editor") }));
    // The viewer's place is left open, because the machine may have other applications registered
    // for text.
    EXPECT_TRUE(std::any_of(forText.begin(), forText.end(), [](const auto &app) { return app.id == viewerID; }));

    // A file that does not exist is judged by its name alone (Open With of a remote file asks so).
    const QList<DesktopApplication> byName = DesktopApplications::applicationsFor(tree.path(QStringLiteral("a.txt")));
    ASSERT_FALSE(byName.isEmpty());
    EXPECT_EQ(byName.first().id, editorID);

    const QList<DesktopApplication> forImage
        = DesktopApplications::applicationsFor(tree.writeFile(QStringLiteral("photo.png"), "\x89PNG\r\n\x1a\n"));
    // The editor is the default for text but not registered for images, so it must not be offered
    // for every file.
    EXPECT_FALSE(std::any_of(forImage.begin(), forImage.end(), [](const auto &app) { return app.id == editorID; }));
}

TEST_F(DesktopApplicationsTest, FailuresCarryTheSystemsText)
{
    const QString file = tree.writeFile(QStringLiteral("notes.txt"), "hello\n");
    try {
        // FAIL leaves the test function at once, so an accepted identifier cannot pass as success
        // by skipping the catch block.
        DesktopApplications::openWith(file, QStringLiteral("corvalent-not-installed.desktop"));
        FAIL() << "an unknown application was accepted";
    } catch (const AppError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("corvalent-not-installed.desktop")));
    }

    // A type nothing is registered for: GIO's own explanation reaches the caller.
    const QString odd = tree.writeFile(QStringLiteral("data.corvalent-odd"), QByteArray("\x01\x02\x03\x00\xff", 5));
    try {
        DesktopApplications::openWithDefault(odd);
        FAIL() << "a file without any application was reported as opened";
    } catch (const AppError &error) {
        EXPECT_FALSE(error.message().isEmpty());
    }
    // Neither failure may fall back on the editor: an unknown identifier is an error even though
    // the text file has a default application.
    EXPECT_TRUE(recordedCalls(editorID).isEmpty());
}

TEST_F(DesktopApplicationsTest, RecognisesAppImagesByNameAndRegularFile)
{
    // These files are written with the same default content, so the differing answers come from
    // name and kind of file. The link without the suffix counts because its target has it, while
    // links to a folder or to nothing do not count despite their own names.
    const QString tool = tree.writeFile(QStringLiteral("Tool.AppImage"));
    tree.writeFile(QStringLiteral("lower.appimage"));
    tree.writeFile(QStringLiteral("Tool.AppImage.txt"));
    tree.makeFolder(QStringLiteral("Folder.AppImage"));
    tree.makeLink(QStringLiteral("tool-link"), tool);
    tree.makeLink(QStringLiteral("Broken.AppImage"), tree.path(QStringLiteral("missing")));
    tree.makeLink(QStringLiteral("FolderLink.AppImage"), tree.path(QStringLiteral("Folder.AppImage")));

    const std::pair<const char *, bool> cases[] = {
        { "Tool.AppImage", true },
        { "lower.appimage", true },
        { "tool-link", true },
        { "Tool.AppImage.txt", false },
        { "Folder.AppImage", false },
        { "Broken.AppImage", false },
        { "FolderLink.AppImage", false },
        { "missing.AppImage", false },
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(DesktopApplications::isAppImage(tree.path(QString::fromUtf8(name))), expected) << name;
}

TEST_F(DesktopApplicationsTest, AppImageIsExecutedDirectlyWithItsArgumentList)
{
    const QString log = tree.path(QStringLiteral("appimage.log"));
    // The space in the program's name would split it in two if the start went through an unquoted
    // command line.
    const QString tool = tree.path(QStringLiteral("My Tool.AppImage"));
    TestApplications::writeRecorder(tool, log);
    // The empty second argument must arrive as an argument of its own; joining the list into one
    // command line would easily lose it.
    DesktopApplications::launchAppImage(tool, { awkwardName, QString() });
    ASSERT_TRUE(waitUntil([&] { return TestApplications::readCalls(log).size() == 1; }));
    EXPECT_EQ(TestApplications::readCalls(log).first(), (QStringList { awkwardName, QString() }));

    // A downloaded AppImage without execute permission is refused by the system, and stays so.
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner);
    // The start must fail and also leave the file as it was, so the permission is read again
    // afterwards: adding the execute bit is not the launcher's decision.
    EXPECT_THROW(DesktopApplications::launchAppImage(tool), AppError);
    EXPECT_EQ(QFile::permissions(tool) & QFile::ExeOwner, 0);
}
