/*
 * Exercises rebuilding a ZIP archive from an edited workspace, with the real zip and unzip
 * programs, and the check for the .zip extension. The rebuild tests start from an EditedArchive,
 * change its workspace, run the rebuild and then look at the archive's contents, its permissions
 * or what else lies in its folder. The archive has that folder to itself, so a leftover temporary
 * file shows up in the listing. A failed rebuild has to throw and leave the archive as it was.
 */
#include "operations/ZipArchive.h"
#include "operations/ArchiveEditorError.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QtConcurrent>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A timeout or a non-zero exit code is recorded as a test failure but does not stop the test, so
// the caller still gets whatever was printed. With no folder given, the program runs in the test's
// own current directory.
QByteArray run(const QString &program, const QStringList &arguments, const QString &folder = {})
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().constData();
    return process.readAllStandardOutput();
}

// An archive "a b.zip" (mode 0600) in a folder of its own, made by the real zip from a workspace
// that holds a.txt; the workspace is where the edits happen.
struct EditedArchive {
    // Members are initialised in the order they are declared, so the tree has to come first: the
    // three paths below are made from it. The constructor body can then rely on both folders being
    // there.
    TempTree tree;
    QString folder = tree.makeFolder(QStringLiteral("archives"));
    QString archive = tree.path(QStringLiteral("archives/a b.zip"));
    QString workspace = tree.makeFolder(QStringLiteral("workspace"));

    EditedArchive()
    {
        tree.writeFile(QStringLiteral("workspace/a.txt"), "original");
        // Zipping "." from inside the workspace stores names relative to it, so the tests can ask
        // for "a.txt" without a leading path.
        run(QStringLiteral("/usr/bin/zip"),
            { QStringLiteral("-q"), QStringLiteral("-r"), archive, QStringLiteral(".") }, workspace);
        EXPECT_EQ(::chmod(QFile::encodeName(archive).constData(), 0600), 0);
    }

    // The tool can be swapped so that a test can watch zip at work or make it fail to start.
    void rebuild(const QString &tool = QString::fromLatin1(zipToolPath)) const
    {
        rebuildZipArchive(QUrl::fromLocalFile(archive), QUrl::fromLocalFile(workspace), tool);
    }

    QByteArray entry(const QString &name) const
    {
        return run(QStringLiteral("/usr/bin/unzip"), { QStringLiteral("-p"), archive, name });
    }
};

} // namespace

TEST(ZipArchive, RebuildReplacesTheArchiveWithTheWholeWorkspaceKeepingItsPermissions)
{
    // With this umask a file created with the usual 0666 ends up as 0644, so the check for 0600
    // below would notice a rebuild that lost the archive's mode. The umask belongs to the whole
    // process, so it is put back once the worker has finished.
    const mode_t previous = ::umask(022);
    EditedArchive edit;
    edit.tree.writeFile(QStringLiteral("workspace/a.txt"), "edited");
    edit.tree.writeFile(QStringLiteral("workspace/.hidden"), "hidden");
    edit.tree.writeFile(QStringLiteral("workspace/sub folder/b.txt"), "nested");
    edit.tree.makeLink(QStringLiteral("workspace/link"), QStringLiteral("a.txt"));
    // Off the GUI thread, as its callers run it.
    QFuture<void> rebuilt = QtConcurrent::run([&edit] { edit.rebuild(); });
    ASSERT_TRUE(waitUntil([&] { return rebuilt.isFinished(); }, 60000));
    // The future is already finished; this call rethrows an exception from the worker, which would
    // otherwise go unnoticed.
    rebuilt.waitForFinished();
    ::umask(previous);

    EXPECT_EQ(entryNames(edit.folder), QStringList { QStringLiteral("a b.zip") });
    EXPECT_EQ(permissionBits(edit.archive), 0600u);
    EXPECT_EQ(edit.entry(QStringLiteral("a.txt")), "edited");
    EXPECT_EQ(edit.entry(QStringLiteral(".hidden")), "hidden");
    EXPECT_EQ(edit.entry(QStringLiteral("sub folder/b.txt")), "nested");
    // Stored as a link: its data is the link's target text, not the file it points at.
    const QString listing
        = QString::fromUtf8(run(QStringLiteral("/usr/bin/unzip"), { QStringLiteral("-Z"), edit.archive }));
    // The multiline option lets ^ and $ match at each line of the listing. A mode column that
    // begins with l, as in lrwxrwxrwx, marks a symbolic link.
    EXPECT_TRUE(
        listing.contains(QRegularExpression(QStringLiteral("^l\\S+ .* link$"), QRegularExpression::MultilineOption)))
        << listing.toStdString();
    EXPECT_EQ(edit.entry(QStringLiteral("link")), "a.txt");
}

// Others may read the archive, but not its rebuild while zip writes it: the new file takes the
// archive's permissions only as it takes its place.
TEST(ZipArchive, OnlyTheOwnerReadsTheRebuildUntilItReplacesTheArchive)
{
    EditedArchive edit;
    ASSERT_EQ(::chmod(QFile::encodeName(edit.archive).constData(), 0644), 0);
    edit.tree.writeFile(QStringLiteral("workspace/a.txt"), "edited");
    const QString seen = edit.tree.path(QStringLiteral("mode-while-written"));
    // The script hands its arguments to the real zip and passes on a failure through exit. After a
    // success it writes down the mode of the argument ending in .zip, at a moment when the rebuild
    // has not yet taken the archive's place.
    const QString tool = edit.tree.writeFile(QStringLiteral("zip-and-look"),
        "#!/bin/sh\n/usr/bin/zip \"$@\" || exit\nfor a; do case $a in *.zip) stat -c %a \"$a\" > '"
            + QFile::encodeName(seen) + "';; esac; done\n");
    ASSERT_EQ(::chmod(QFile::encodeName(tool).constData(), 0755), 0);
    const mode_t previous = ::umask(022);
    edit.rebuild(tool);
    ::umask(previous);

    // The archive itself was 0644 during the run, so 600 shows that zip was writing to another
    // file with a narrower mode.
    EXPECT_EQ(fileBytes(seen), "600\n");
    EXPECT_EQ(permissionBits(edit.archive), 0644u);
    EXPECT_EQ(edit.entry(QStringLiteral("a.txt")), "edited");
}

// zip cannot read a socket, warns on standard error and exits with an error; that warning, trimmed,
// is what the user sees.
TEST(ZipArchive, ZipFailureKeepsTheArchiveAndReportsZipsMessage)
{
    EditedArchive edit;
    const QByteArray before = edit.tree.read(QStringLiteral("archives/a b.zip"));
    edit.tree.writeFile(QStringLiteral("workspace/a.txt"), "edited");
    const SocketFile socket(edit.tree.path(QStringLiteral("workspace/socket")));
    // Only ArchiveEditorError is caught, so an exception of another kind escapes and fails the
    // test too.
    try {
        edit.rebuild();
        ADD_FAILURE() << "zip should have failed";
    } catch (const ArchiveEditorError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("zip warning: No such device or address"));
    }
    EXPECT_EQ(entryNames(edit.folder), QStringList { QStringLiteral("a b.zip") });
    EXPECT_EQ(edit.tree.read(QStringLiteral("archives/a b.zip")), before);
    EXPECT_EQ(permissionBits(edit.archive), 0600u);
}

TEST(ZipArchive, EveryOtherFailureKeepsTheArchiveAndLeavesNoSidecar)
{
    // The last column tells two kinds of error apart: zip ran and failed, which gives an
    // ArchiveEditorError, or the tool or the archive was not there to begin with, which gives
    // another AppError.
    const struct {
        const char *what;
        const char *tool;
        bool removeArchive;
        const char *expected;
        bool isZipFailure;
    } cases[] = {
        // zip says "Nothing to do!" about an empty folder, but on standard output.
        { "empty workspace, nothing on standard error", "/usr/bin/zip", false, "The ZIP archive could not be rebuilt.",
            true },
        { "tool missing", "/nonexistent/zip", false, "The zip tool could not be started", false },
        { "archive missing", "/usr/bin/zip", true, "The archive “a b.zip” could not be read", false },
    };
    for (const auto &each : cases) {
        EditedArchive edit;
        // The workspace is there but empty in all three cases, so a missing tool or archive has to
        // be reported ahead of zip's complaint about having nothing to do.
        QDir(edit.workspace).removeRecursively();
        QDir().mkdir(edit.workspace);
        if (each.removeArchive)
            QFile::remove(edit.archive);
        const QByteArray before
            = each.removeArchive ? QByteArray() : edit.tree.read(QStringLiteral("archives/a b.zip"));
        try {
            edit.rebuild(QString::fromLatin1(each.tool));
            ADD_FAILURE() << each.what << ": no error";
        } catch (const AppError &error) {
            // Only the start of the message is compared, so the table can leave out any details
            // that follow.
            EXPECT_TRUE(error.message().startsWith(QString::fromUtf8(each.expected)))
                << each.what << ": " << error.what();
            EXPECT_EQ(dynamic_cast<const ArchiveEditorError *>(&error) != nullptr, each.isZipFailure) << each.what;
        }
        // Where the archive was removed beforehand the folder must stay empty: a failed rebuild
        // may not create one.
        EXPECT_EQ(
            entryNames(edit.folder), each.removeArchive ? QStringList {} : QStringList { QStringLiteral("a b.zip") })
            << each.what;
        if (!each.removeArchive) {
            EXPECT_EQ(edit.tree.read(QStringLiteral("archives/a b.zip")), before) << each.what;
        }
    }
}

// zip takes extra options from ZIPOPT; "-m" would delete the workspace's files after packing them.
TEST(ZipArchive, ZipOptionsFromTheEnvironmentAreIgnored)
{
    EditedArchive edit;
    edit.tree.writeFile(QStringLiteral("workspace/a.txt"), "edited");
    // Child processes inherit this variable, so it is set only after the fixture has made its
    // archive and is removed again before other tests run zip.
    qputenv("ZIPOPT", "-m");
    edit.rebuild();
    qunsetenv("ZIPOPT");
    EXPECT_TRUE(edit.tree.exists(QStringLiteral("workspace/a.txt")));
    EXPECT_EQ(edit.entry(QStringLiteral("a.txt")), "edited");
}

TEST(ZipArchive, OnlyTheZipExtensionInAnyCaseIsAZipArchive)
{
    // None of these files is created, so the answer has to come from the path alone. Only the end
    // of the last part counts: b.tar.zip passes, while X.zip.txt, a bare "zip" and a file in a
    // folder named x.zip do not.
    const struct {
        const char *path;
        bool zip;
    } cases[] = { { "/x/X.Zip", true }, { "/x/a.ZIP", true }, { "/x/b.tar.zip", true }, { "/x/X.zip.txt", false },
        { "/x/c.zipx", false }, { "/x/d.jar", false }, { "/x/zip", false }, { "/x.zip/file", false } };
    for (const auto &each : cases)
        EXPECT_EQ(isZipArchive(QUrl::fromLocalFile(QString::fromUtf8(each.path))), each.zip) << each.path;
}
