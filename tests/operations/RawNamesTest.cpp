// Names the file system holds as bytes that are not UTF-8, and names of the full 255 bytes, through
// the real listing, jobs, Trash, rename, undo and opening. Every name is made from raw bytes and
// checked as raw bytes: a QString round trip would lose exactly what is tested.
#include "OperationTestServices.h"
#include "core/ClipboardManager.h"
#include "core/FileOperationQueue.h"
#include "locations/LocalFolderListing.h"
#include "operations/LocalTransferJob.h"
#include "operations/TrashJob.h"
#include "pane/PaneViewModel.h"
#include "platform/NativeNames.h"
#include "platform/Trash.h"

#include "support/TestApplications.h"

#include <QClipboard>
#include <QDirIterator>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "café ÿ.txt" in Latin-1, a 255-byte name, and a 255-byte name holding 0xFF.
const QList<QByteArray> rawNames { QByteArray("caf\xe9 \xff.txt"), QByteArray(251, 'n') + ".txt",
    QByteArray(250, 'm') + "\xff.txt" };

// Only the folder passes through QString here. The name is appended as bytes, because decoding it
// first would already lose 0xE9 and 0xFF.
QByteArray native(const QString &folder, const QByteArray &name)
{
    return QFile::encodeName(folder) + '/' + name;
}

// Asks the system with the raw path, and lstat counts a link itself even when its target is gone.
bool exists(const QByteArray &path)
{
    struct stat info { };
    return ::lstat(path.constData(), &info) == 0;
}

// O_EXCL makes a name that already exists a failure instead of silently reusing the file. The
// ASSERT macros need a function returning void and leave only this function; when it is called
// from SetUp, the failure also keeps the test body from running.
void write(const QByteArray &path, const QByteArray &contents)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::write(fd, contents.constData(), size_t(contents.size())), contents.size());
    ::close(fd);
}

// Opens by descriptor because QFile takes its file names as QString. AutoCloseHandle passes the
// descriptor to the QFile, which closes it on destruction. The "(missing)" marker keeps a file
// that cannot be opened distinct from an empty one.
QByteArray read(const QByteArray &path)
{
    QFile file;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return "(missing)";
    return file.readAll();
}

// The folder's entries as the file system names them, in byte order.
QList<QByteArray> rawEntries(const QString &folder)
{
    QList<QByteArray> names;
    for (const FileItem &item : LocalFolderListing::read(folder, true).items)
        names << item.nameBytes();
    // Sorted the same way as sortedNames(), so the two lists can be compared directly whatever
    // order the listing returns.
    std::sort(names.begin(), names.end());
    return names;
}

QList<QByteArray> sortedNames()
{
    QList<QByteArray> names = rawNames;
    std::sort(names.begin(), names.end());
    return names;
}

// Fills src with one file per raw name, each holding its own name as contents, so a file can still
// be identified after it was copied, moved or renamed. Each test gets a fresh fixture. The
// services are private to it, but a PaneViewModel records its renames in UndoCenter::shared()
// instead.
struct RawNamesTest : ::testing::Test {
    void SetUp() override
    {
        tree.makeFolder(QStringLiteral("src"));
        tree.makeFolder(QStringLiteral("dest"));
        for (const QByteArray &name : rawNames)
            write(native(src(), name), name);
    }

    QString src() const { return tree.path(QStringLiteral("src")); }
    QString dest() const { return tree.path(QStringLiteral("dest")); }

    QList<FileItem> listed(const QString &folder) const { return LocalFolderListing::read(folder, false).items; }

    // Builds the request from the listed items' URLs, so the bytes have to survive the step from
    // listing to URL to job. It waits for the job to end, and problems of a later undo are
    // collected in services.undoProblems for the failure messages.
    LocalTransferOutcome transfer(const QList<FileItem> &items, const QString &to, bool isMove)
    {
        QList<QUrl> sources;
        for (const FileItem &item : items)
            sources << item.url();
        LocalTransferHooks hooks;
        hooks.reportUndoProblem = services.problemReporter();
        return awaitTask(runLocalTransfer(LocalTransferRequest { sources, QUrl::fromLocalFile(to), isMove },
            LocalTransferServices { services.journal, services.progress, services.undo }, hooks));
    }

    // Every name in `folder` holds its own name as contents.
    void expectAllIn(const QString &folder)
    {
        // Comparing the whole list also catches an extra entry or an altered name, not just a
        // missing file.
        EXPECT_EQ(rawEntries(folder), sortedNames());
        for (const QByteArray &name : rawNames)
            EXPECT_EQ(read(native(folder, name)), name);
    }

    TempTree tree;
    OperationTestServices services;
};

} // namespace

TEST_F(RawNamesTest, ListedWithTheirBytesAndShownDecoded)
{
    const QList<FileItem> items = listed(src());
    ASSERT_EQ(items.size(), 3);
    for (const FileItem &item : items) {
        ASSERT_TRUE(rawNames.contains(item.nameBytes()));
        EXPECT_EQ(NativeNames::encode(item.path()), native(src(), item.nameBytes()));
        EXPECT_TRUE(exists(NativeNames::encode(item.url().toLocalFile())));
        // The contents are the name, so the size equals the name's length: 10 bytes for the
        // Latin-1 name and 255 for the other two.
        EXPECT_EQ(item.size, item.nameBytes().size()) << "the item's own lstat found the file";
        // The first and third names hold 0xFF and must show a replacement character; the plain
        // 255-byte name must not.
        EXPECT_EQ(item.name.contains(QChar::ReplacementCharacter), item.nameBytes().contains('\xff'));
    }
    const FileItem latin = *std::find_if(
        items.begin(), items.end(), [](const FileItem &item) { return item.nameBytes() == rawNames.first(); });
    // 0xE9 followed by a space is a broken UTF-8 sequence and 0xFF is never valid, so each becomes
    // one U+FFFD while the space between them stays.
    EXPECT_EQ(latin.name, QStringLiteral("caf\uFFFD \uFFFD.txt"));
    EXPECT_EQ(FileItem::local(latin.path()), latin);
}

TEST_F(RawNamesTest, CopiedAndTheCopyUndoneThroughTheTrash)
{
    const LocalTransferOutcome outcome = transfer(listed(src()), dest(), false);
    EXPECT_TRUE(outcome.success) << outcome.errorLines.join(QLatin1Char('\n')).toStdString();
    expectAllIn(dest());
    expectAllIn(src());

    // Undo and redo have to find the files again from what the job recorded, so a record holding
    // only the shown names would fail here.
    ASSERT_TRUE(awaitTask(services.undo.undo())) << services.undoProblems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rawEntries(dest()).isEmpty());
    ASSERT_TRUE(awaitTask(services.undo.redo())) << services.undoProblems.join(QLatin1Char('\n')).toStdString();
    expectAllIn(dest());
}

TEST_F(RawNamesTest, MovedAcrossFileSystemsAndBack)
{
    // A rename cannot cross file systems, so the move has to recreate each raw name on the other
    // side and remove the source; the undo does the same in reverse.
    TempTree shm(QStringLiteral("/dev/shm"));
    const LocalTransferOutcome outcome = transfer(listed(src()), shm.path(), true);
    EXPECT_TRUE(outcome.success) << outcome.errorLines.join(QLatin1Char('\n')).toStdString();
    expectAllIn(shm.path());
    EXPECT_TRUE(rawEntries(src()).isEmpty());

    ASSERT_TRUE(awaitTask(services.undo.undo())) << services.undoProblems.join(QLatin1Char('\n')).toStdString();
    expectAllIn(src());
    EXPECT_TRUE(rawEntries(shm.path()).isEmpty());
}

TEST_F(RawNamesTest, TrashedAndRestored)
{
    // Listed before the job runs, because src is empty afterwards and the original paths are still
    // needed to look up the trash entries.
    const QList<FileItem> items = listed(src());
    const TrashOutcome outcome
        = awaitTask(runTrashJob(items, false, TrashServices { services.journal, services.progress, services.undo },
            TrashHooks { services.problemReporter(), {} }));
    EXPECT_TRUE(outcome.errorLines.isEmpty()) << outcome.errorLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rawEntries(src()).isEmpty());
    // Each .trashinfo records the original bytes, percent-encoded.
    for (const FileItem &item : items) {
        const QList<Trash::Entry> entries = Trash::entriesFor(item.path());
        ASSERT_EQ(entries.size(), 1) << item.nameBytes().toStdString();
        EXPECT_TRUE(entries.first().itemPresent);
        // Slashes stay as they are and other special bytes are escaped one by one, so the first
        // name is recorded as caf%E9%20%FF.txt.
        EXPECT_EQ(read(NativeNames::encode(entries.first().infoPath))
                      .contains("Path=" + native(src(), item.nameBytes()).toPercentEncoding("/")),
            true);
    }

    ASSERT_TRUE(awaitTask(services.undo.undo())) << services.undoProblems.join(QLatin1Char('\n')).toStdString();
    expectAllIn(src());
    for (const FileItem &item : items)
        EXPECT_TRUE(Trash::entriesFor(item.path()).isEmpty());
}

TEST_F(RawNamesTest, RenamedAndTheRenameUndone)
{
    PaneViewModel pane;
    pane.navigate(QUrl::fromLocalFile(src()));
    ASSERT_TRUE(waitUntil([&] { return pane.items().size() == 3; }));
    // A copy, since the pane's own list can change with each rename while the loop still needs the
    // original names.
    const QList<FileItem> items = pane.items();
    const UndoCenter &undo = UndoCenter::shared();
    for (const FileItem &item : items) {
        pane.setErrorMessage(std::nullopt);
        // Earlier tests of the process leave their steps: the rename's is the one past the newest.
        const quint64 newestBefore = undo.undoStack().isEmpty() ? 0 : undo.undoStack().last().id;
        pane.renameItem(item, QStringLiteral("renamed.txt"));
        // Ends on a new undo step or on an error, so a failed rename is reported by its message
        // and not as a timeout. The error was cleared above so that an old one cannot end the
        // wait.
        ASSERT_TRUE(waitUntil(
            [&] { return (undo.canUndo() && undo.undoStack().last().id != newestBefore) || pane.errorMessage(); }));
        EXPECT_FALSE(pane.errorMessage().has_value()) << pane.errorMessage().value_or(QString()).toStdString();
        // The old name as contents proves that this is the same file under its new name.
        EXPECT_EQ(read(native(src(), "renamed.txt")), item.nameBytes());
        EXPECT_FALSE(exists(native(src(), item.nameBytes())));
        // Undone within the loop, which also frees "renamed.txt" for the next item.
        ASSERT_TRUE(awaitTask(UndoCenter::shared().undo()));
        EXPECT_EQ(read(native(src(), item.nameBytes())), item.nameBytes());
        EXPECT_FALSE(exists(native(src(), "renamed.txt")));
    }

    // A batch rename that keeps the shown name leaves the bytes alone.
    RenamePlan plan;
    // item.name is the decoded text. Written to disk, its U+FFFD would take three bytes in place
    // of one, which turns the third name from 255 into 257 bytes, over the limit.
    for (const FileItem &item : items)
        plan << RenamePlanEntry { item.url(), item.name };
    pane.batchRename(plan);
    expectAllIn(src());
}

TEST_F(RawNamesTest, OpenedWithTheDefaultApplication)
{
    TestApplications::install();
    PaneViewModel pane;
    for (const FileItem &item : listed(src()))
        pane.open(item);
    // The calls are recorded as the launched applications run, so all three are awaited before any
    // is read.
    ASSERT_TRUE(waitUntil([] { return TestApplications::recordedCalls(TestApplications::editorID).size() == 3; }));
    QList<QByteArray> opened;
    for (const QStringList &call : TestApplications::recordedCalls(TestApplications::editorID)) {
        ASSERT_EQ(call.size(), 1);
        opened << NativeNames::encode(call.first());
    }
    // The launches may be recorded in any order. The expected paths share one folder prefix, so
    // taking them from sortedNames() leaves them sorted too.
    std::sort(opened.begin(), opened.end());
    QList<QByteArray> expected;
    for (const QByteArray &name : sortedNames())
        expected << native(src(), name);
    EXPECT_EQ(opened, expected);
    EXPECT_FALSE(pane.errorMessage().has_value()) << pane.errorMessage().value_or(QString()).toStdString();
}

// The clipboard is how the names reach other programs (and another window of the app): its URLs
// must carry the names' own bytes, and a paste of such URLs must copy exactly those files.
TEST_F(RawNamesTest, CopiedAndPastedThroughTheSystemClipboard)
{
    PaneViewModel source;
    source.navigate(QUrl::fromLocalFile(src()));
    ASSERT_TRUE(waitUntil([&] { return source.items().size() == 3; }));
    source.selectAll();
    source.copySelection();

    const QMimeData *written = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(written, nullptr);
    // Both formats are copied out now, because the clipboard owns the mime data and replaces it
    // when the loop below sets its own.
    const QByteArray uriList = written->data(QStringLiteral("text/uri-list"));
    const QByteArray gnome = written->data(QStringLiteral("x-special/gnome-copied-files"));
    for (const QByteArray &name : rawNames) {
        const QByteArray expected = "file://" + native(src(), name).toPercentEncoding("/");
        // The line ending is part of the match, so a URL that merely begins with the expected one
        // does not pass.
        EXPECT_TRUE(uriList.contains(expected + "\r\n")) << uriList.toStdString();
        EXPECT_TRUE(gnome.contains(expected)) << gnome.toStdString();
    }
    EXPECT_TRUE(gnome.startsWith("copy\n"));

    // What another program puts there: each list alone, without the app's token.
    for (const auto &[format, bytes] : { std::pair { QStringLiteral("text/uri-list"), uriList },
             std::pair { QStringLiteral("x-special/gnome-copied-files"), gnome } }) {
        SCOPED_TRACE(format.toStdString());
        // A new folder for each format, so the count of three below cannot be met by files from
        // the previous round.
        TempTree target;
        auto *other = new QMimeData;
        other->setData(format, bytes);
        // The clipboard takes ownership of the object, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(other);
        PaneViewModel pane;
        pane.navigate(QUrl::fromLocalFile(target.path()));
        // Paste goes to the pane's current folder, so the navigation has to be finished first.
        ASSERT_TRUE(waitUntil([&] { return pane.currentURL() == QUrl::fromLocalFile(target.path()); }));
        pane.paste();
        ASSERT_TRUE(waitUntil([&] { return rawEntries(target.path()).size() == 3; }))
            << pane.errorMessage().value_or(QString()).toStdString();
        // A name can be listed while its contents are still being written, so the queue must be
        // empty before the contents are compared.
        ASSERT_TRUE(waitUntil([] { return FileOperationQueue::shared().operations().isEmpty(); }));
        EXPECT_FALSE(pane.errorMessage().has_value()) << pane.errorMessage()->toStdString();
        expectAllIn(target.path());
    }
}
