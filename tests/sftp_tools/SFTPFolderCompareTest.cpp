/*
 * Sets up a folder on an SFTP server and one on this computer, compares them and checks what the
 * model then holds: one verdict per path, the chosen files, and which of them each direction may
 * sync. Times are set after the files are written, since a write would move them again. The later
 * tests check what a compare leaves behind when it fails or is overtaken by a newer one: the
 * entries of the last compare that landed stay, tied to the folder they were made for.
 */
#include "SFTPToolsTestSupport.h"

#include <QTest>

namespace {

// A fixed second to set both sides from, so that a verdict depends on the offsets given in a test
// and not on when its files were written.
constexpr qint64 compareBaseTime = 1'700'000'000;

} // namespace

// Builds one pair, or one lone file, for each verdict, compares once, and checks the whole list in
// order, then the default selection, then what each direction makes of it.
TEST_F(SFTPSyncTest, CompareGivesOneVerdictPerPathInFileManagerOrder)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    start(f);
    // Equal sizes 1.9 s apart are the same, 2.0 s apart changed (the server keeps whole seconds),
    // whichever side is the older.
    writeRemote("near.txt", "abcd");
    // Other contents of the same size: without verification the compare goes by size and time
    // alone, so this pair still comes out the same.
    writeLocal("near.txt", "wxyz");
    writeRemote("far.txt", "abcd");
    writeLocal("far.txt", "abcd");
    writeRemote("older.txt", "abcd");
    writeLocal("older.txt", "abcd");
    // Three bytes against four. No time is set for this pair, as the sizes alone make it changed.
    writeRemote("sizes.txt", "abc");
    writeLocal("sizes.txt", "abcd");
    // These three pin the order: case is ignored and digits count as numbers, so File2 comes
    // before file3 and file3 before file10.
    writeRemote("file10.txt", "r");
    writeRemote("File2.txt", "r");
    writeLocal("file3.txt", "l");
    writeRemote("both/inner.txt", "same");
    writeLocal("both/inner.txt", "same");
    writeRemote("server-dir/deep/x.txt", "x");
    writeLocal("local-dir/y.txt", "y");
    // A folder on one side and a file on the other, both ways round. The name itself is a type
    // conflict, while the file inside the folder is still listed, as present on its one side.
    writeRemote("clash/z.txt", "z");
    writeLocal("clash", "file here");
    writeRemote("clash2", "file there");
    writeLocal("clash2/w.txt", "w");
    // One name, decomposed on the server and precomposed here.
    writeRemote(QString::fromUtf8("Cafe\u0301.txt"), "cafe");
    writeLocal(QString::fromUtf8("Caf\u00e9.txt"), "cafe");
    // Never seen: hidden names and links on either side.
    writeRemote(".hidden", "h");
    writeLocal(".secret", "s");
    ASSERT_TRUE(QFile::link(root + "/both", root + "/link-dir"));
    ASSERT_TRUE(QFile::link(localPath("both"), localPath("local-link")));
    giveToUser(root, f.passwordUser);
    for (const char *name : { "near.txt", "far.txt", "older.txt", "both/inner.txt", "Cafe\u0301.txt" })
        setTime(root + "/" + QString::fromUtf8(name), compareBaseTime);
    setTime(localPath("near.txt"), compareBaseTime + 1, 900'000'000);
    setTime(localPath("far.txt"), compareBaseTime + 2);
    setTime(localPath("older.txt"), compareBaseTime - 2);
    setTime(localPath("both/inner.txt"), compareBaseTime);
    setTime(localPath(QString::fromUtf8("Caf\u00e9.txt")), compareBaseTime);

    compare();
    EXPECT_FALSE(model->errorText()) << model->errorTextValue().toStdString();
    // A folder stands directly before what it holds and is sorted among the files, not ahead of
    // them. The accented name comes out once, in this computer's spelling.
    EXPECT_EQ(describedEntries(),
        (QStringList { "both/ Folder", "both/inner.txt Same", QString::fromUtf8("Caf\u00e9.txt Same"),
            "clash Type conflict", "clash/z.txt SFTP only", "clash2/ Type conflict", "clash2/w.txt Local only",
            "far.txt Changed", "File2.txt SFTP only", "file3.txt Local only", "file10.txt SFTP only",
            "local-dir/ Local only", "local-dir/y.txt Local only", "near.txt Same", "older.txt Changed",
            "server-dir/ SFTP only", "server-dir/deep/ SFTP only", "server-dir/deep/x.txt SFTP only",
            "sizes.txt Changed" }));
    // Only syncable files are chosen, and each direction takes those it has a source for.
    EXPECT_EQ(model->selected(),
        (QSet<QString> { "clash/z.txt", "clash2/w.txt", "far.txt", "File2.txt", "file3.txt", "file10.txt",
            "local-dir/y.txt", "older.txt", "server-dir/deep/x.txt", "sizes.txt" }));
    // Of the ten chosen, the three that are only local have no source on the server, which leaves
    // seven.
    QStringList downloads;
    for (const SFTPFolderSyncEntry &entry : model->syncCandidates(true))
        downloads << entry.relativePath();
    EXPECT_EQ(downloads,
        (QStringList {
            "clash/z.txt", "far.txt", "File2.txt", "file10.txt", "older.txt", "server-dir/deep/x.txt", "sizes.txt" }));
    // The four that are only on the server drop out here, which leaves six. The three changed
    // files are in both lists, as either side can be their source.
    QStringList uploads;
    for (const SFTPFolderSyncEntry &entry : model->syncCandidates(false))
        uploads << entry.relativePath();
    EXPECT_EQ(
        uploads, (QStringList { "clash2/w.txt", "far.txt", "file3.txt", "local-dir/y.txt", "older.txt", "sizes.txt" }));
    // A folder and an identical file may be selected but are never candidates, so only file3.txt
    // counts, and only for an upload.
    model->setSelected({ "file3.txt", "both", "both/inner.txt" });
    EXPECT_TRUE(model->syncCandidates(true).isEmpty());
    EXPECT_TRUE(model->canSync(false));
    EXPECT_FALSE(model->canSync(true));
}

TEST_F(SFTPSyncTest, VerificationComparesContentsAndLeavesNoTemporaryCopy)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    start(f);
    writeRemote("twin.txt", "AAAA");
    writeLocal("twin.txt", "BBBB");
    writeRemote("equal.txt", "CCCC");
    writeLocal("equal.txt", "CCCC");
    for (const QString &name : { QStringLiteral("twin.txt"), QStringLiteral("equal.txt") }) {
        setTime(root + "/" + name, compareBaseTime);
        // A minute apart is well past the two seconds at which times count as different, so both
        // pairs start out changed although their sizes match.
        setTime(localPath(name), compareBaseTime + 60);
    }

    compare();
    EXPECT_EQ(stateOf("twin.txt"), "Changed");
    EXPECT_EQ(stateOf("equal.txt"), "Changed");

    // Now the contents decide for pairs of equal size: equal.txt becomes the same in spite of its
    // time, and twin.txt stays changed.
    model->setVerifyWithHash(true);
    QStringList statuses;
    QObject::connect(model.get(), &SFTPFolderSyncModel::compareStatusChanged, model.get(),
        [&] { statuses << model->compareStatus(); });
    compare();
    EXPECT_EQ(stateOf("twin.txt"), "Changed");
    EXPECT_EQ(stateOf("equal.txt"), "Same");
    // One pair at a time, in list order, after "Scanning folders…" (the status left by the compare before).
    EXPECT_EQ(statuses,
        (QStringList {
            QString::fromUtf8("Verifying equal.txt\u2026"), QString::fromUtf8("Verifying twin.txt\u2026") }));
    EXPECT_TRUE(sftpTemporaryEntries().isEmpty()) << sftpTemporaryEntries().join(", ").toStdString();

    // A copy the server refuses ends the compare with its reason; the entries stay.
    const QList<SFTPFolderSyncEntry> before = model->entries();
    // Mode 0 stops the file from being opened but not from being listed, so the scan succeeds and
    // the failure comes only when its contents are fetched to be verified.
    ASSERT_EQ(::chmod(QFile::encodeName(root + "/equal.txt").constData(), 0), 0);
    compare();
    EXPECT_EQ(model->errorTextValue(), "The file " + root + "/equal.txt could not be opened: Permission denied.");
    EXPECT_EQ(model->entries(), before);
    EXPECT_TRUE(sftpTemporaryEntries().isEmpty());
}

TEST_F(SFTPSyncTest, AFailedListingKeepsTheEntriesAndANewFolderSyncsNothing)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    start(f);
    writeRemote("a/b/c/deep.txt", "deep");
    writeRemote("top.txt", "top");
    compare();
    const QList<SFTPFolderSyncEntry> before = model->entries();
    // Three folders (a, a/b, a/b/c) and two files.
    ASSERT_EQ(before.size(), 5);
    ASSERT_TRUE(model->canSync(true));

    // The deep folder shuts its owner out: its listing fails.
    ASSERT_EQ(::chmod(QFile::encodeName(root + "/a/b/c").constData(), 0), 0);
    compare();
    const QString unreadable = "The folder " + root + "/a/b/c could not be read: Permission denied.";
    EXPECT_EQ(model->errorTextValue(), unreadable);
    EXPECT_EQ(model->entries(), before);
    EXPECT_TRUE(model->canSync(true));

    // Another folder whose compare fails keeps the old entries, which no button may sync into it.
    QTemporaryDir other;
    // The server's folder is still shut, so this compare fails as well, but now the chosen local
    // folder is no longer the one the entries were made for.
    compare(other.path());
    EXPECT_EQ(model->errorTextValue(), unreadable);
    EXPECT_EQ(model->entries(), before);
    EXPECT_FALSE(model->canSync(true));
    EXPECT_FALSE(model->canSync(false));
    EXPECT_TRUE(model->syncCandidates(true).isEmpty());
    ::chmod(QFile::encodeName(root + "/a/b/c").constData(), 0755);
}

TEST_F(SFTPSyncTest, OnlyTheNewestCompareLands)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    start(f);
    writeRemote("r.txt", "r");
    QTemporaryDir first;
    writeTestFile(first.path() + "/from-first.txt", "1");
    // Chosen again without a wait in between, so the second compare begins before the first has
    // ended.
    model->chooseLocalFolder(QUrl::fromLocalFile(first.path()));
    model->chooseLocalFolder(QUrl::fromLocalFile(local.path()));
    ASSERT_TRUE(waitUntil([this] { return !model->isComparing(); }, 30000));
    // Each compare holds the model until it has ended: the first one too, which must not publish.
    ASSERT_TRUE(waitUntil([this] { return model.use_count() == 1; }, 30000));
    // No from-first.txt: the entries and their folder both come from the second choice.
    EXPECT_EQ(describedEntries(), QStringList { "r.txt SFTP only" });
    EXPECT_EQ(model->entriesFolder(), QUrl::fromLocalFile(local.path()));
}
