/*
 * Lists real folders built in temporary trees and checks the names, records, error text,
 * cancellation and early hand-over that come back. The main yardstick is `FileItem::local`, which
 * builds a record from a single path: a listed record must equal it, so any shortcut the listing
 * takes must not change a value. Entries come in no promised order, so names are sorted before
 * they are compared. Every test builds its own tree, and none relies on what another left behind.
 */
#include "locations/LocalFolderListing.h"

#include "core/SuspiciousFileAssessment.h"
#include "platform/NativeNames.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sorting goes by character code, not by language rules, so the expected lists written out in the
// tests must follow that order: "." comes before letters.
QStringList sortedNames(const LocalFolderListing &listing)
{
    QStringList names = itemNames(listing.items);
    names.sort();
    return names;
}

} // namespace

TEST(LocalFolderListing, ReadsOneLevelWithTheEntriesValues)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("notes.txt"), "hello");
    // The file inside "sub" must not turn up in either listing, which shows that only one level is
    // read.
    tree.writeFile(QStringLiteral("sub/deep.txt"), "deep");
    tree.writeFile(QStringLiteral(".hidden"), "h");
    tree.makeLink(QStringLiteral("toSub"), QStringLiteral("sub"));
    // A link to nothing is still an entry of the folder and has to be listed.
    tree.makeLink(QStringLiteral("dangling"), QStringLiteral("gone"));

    const LocalFolderListing visible = LocalFolderListing::read(tree.path(), false);
    EXPECT_FALSE(visible.errorText);
    EXPECT_EQ(sortedNames(visible), QStringList({ "dangling", "notes.txt", "sub", "toSub" }));
    for (const FileItem &item : visible.items) {
        // Every record equals the one built on its own from the file system.
        EXPECT_EQ(item, FileItem::local(tree.path(item.name))) << item.name.toStdString();
    }

    const LocalFolderListing all = LocalFolderListing::read(tree.path(), true);
    EXPECT_EQ(sortedNames(all), QStringList({ ".hidden", "dangling", "notes.txt", "sub", "toSub" }));
}

// Only "." and ".." themselves are never listed: other names of dots are hidden names.
TEST(LocalFolderListing, NamesOfDotsOtherThanDotAndDotDotAreHidden)
{
    TempTree tree;
    // "..config" and "..." catch a filter that drops whatever starts with two dots instead of
    // comparing the whole name.
    for (const char *name : { "...", "..config", ".x", "plain" })
        tree.writeFile(QString::fromUtf8(name));
    const QStringList all { "...", "..config", ".x", "plain" };
    EXPECT_EQ(sortedNames(LocalFolderListing::read(tree.path(), true)), all);
    EXPECT_EQ(sortedNames(LocalFolderListing::read(tree.path(), false)), QStringList { "plain" });
    // The limit of 10 is above the four entries, so the head has to agree with the full listing
    // here.
    EXPECT_EQ(sortedNames(LocalFolderListing::readHead(tree.path(), true, 10)), all);
    EXPECT_EQ(sortedNames(LocalFolderListing::readHead(tree.path(), false, 10)), QStringList { "plain" });
}

TEST(LocalFolderListing, NamesMarksAndLinkTargetsMatchTheRecordsBuiltOneByOne)
{
    TempTree tree;
    const QString runnable = tree.writeFile(QStringLiteral("setup.run"), "#!/bin/sh\n");
    // The mode is set explicitly, so that the check of the link's target permissions below has a
    // known value.
    ASSERT_EQ(::chmod(QFile::encodeName(runnable).constData(), 0755), 0);
    ASSERT_TRUE(markDownloaded(runnable));
    tree.makeLink(QStringLiteral("toSetup"), QStringLiteral("setup.run"));
    // Names as raw bytes: a leading byte-order mark, bytes that are not UTF-8, other scripts.
    const QByteArray folder = QFile::encodeName(tree.path());
    // The first literal is split because "b" is a hex digit: written in one piece, the escape
    // would run on into "bom".
    const QList<QByteArray> rawNames { "\xEF\xBB\xBF"
                                       "bom.txt",
        "bad\xFF.txt", "\xE5\x90\x8D\xE5\x89\x8D.txt" };
    for (const QByteArray &raw : rawNames) {
        // Made with open(2) on raw bytes, as a name that is not valid UTF-8 has no faithful
        // spelling as ordinary text.
        const int file = ::open((folder + '/' + raw).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(file, 0) << raw.constData();
        ::close(file);
    }

    const LocalFolderListing listing = LocalFolderListing::read(tree.path(), false);
    // The script, the link to it and the three raw names.
    ASSERT_EQ(listing.items.size(), 5);
    for (const FileItem &item : listing.items) {
        // The path names the very file, bytes that are not UTF-8 included; the name shows them as U+FFFD.
        EXPECT_EQ(NativeNames::encode(item.location()), folder + '/' + item.nameBytes());
        // Just the name holding the byte FF is invalid UTF-8; the other two raw names decode
        // without a replacement character.
        EXPECT_EQ(item.name.contains(QChar::ReplacementCharacter), item.nameBytes() == "bad\xFF.txt");
        EXPECT_EQ(item, FileItem::local(item.location())) << item.name.toStdString();
    }
    // A leading byte-order mark is part of the name: without it the item would point at no file.
    QStringList expected { QStringLiteral("setup.run"), QStringLiteral("toSetup"), QStringLiteral("\uFEFFbom.txt"),
        QStringLiteral("bad\uFFFD.txt"), QStringLiteral("名前.txt") };
    expected.sort();
    EXPECT_EQ(sortedNames(listing), expected);
    // The mark in the text is encoded back to the bytes EF BB BF, so the path finds the file.
    EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("\uFEFFbom.txt"))));

    for (const FileItem &item : listing.items) {
        if (item.name == QLatin1String("setup.run")) {
            EXPECT_TRUE(item.isDownloadedFromInternet);
        } else if (item.name == QLatin1String("toSetup")) {
            // The link's record carries the mode of the file it points to, not that of the link.
            EXPECT_EQ(item.symlinkTargetPermissions, quint16(0755));
        }
    }
    // The folder cannot remove a name it cannot spell.
    EXPECT_EQ(::unlink((folder + "/bad\xFF.txt").constData()), 0);
}

// The listing reads the download mark only where it can flag an item: every kind of item the risk
// assessment can flag must still show "Downloaded from the internet" when marked, and not when not.
TEST(LocalFolderListing, EveryItemTheDownloadMarkCanFlagIsFlagged)
{
    // A `mode` of 0 stands for a link, which is made after the files; `flaggable` says whether a
    // download mark on the file, or on the link's target, must lead to the warning.
    struct Case {
        QString name;
        mode_t mode;
        bool flaggable;
    };
    // The override character U+202E makes the photo's name display as "phototxt.png", although it
    // really ends in ".txt".
    const QList<Case> cases {
        { QStringLiteral("install.sh"), 0644, true }, // an executable extension
        { QStringLiteral("tool"), 0755, true }, // an execute bit
        { QStringLiteral("invoice.pdf.py"), 0644, true }, // a disguised extension
        { QStringLiteral("photo\u202Egnp.txt"), 0644, true }, // misleading characters
        { QStringLiteral("toTool"), 0, true }, // a link to an executable
        { QStringLiteral("notes.txt"), 0644, false },
        { QStringLiteral("toNotes"), 0, false },
    };
    for (const bool marked : { false, true }) {
        SCOPED_TRACE(marked ? "marked" : "not marked");
        TempTree tree;
        for (const Case &test : cases) {
            // Links get neither a mode nor a mark of their own: "toTool" can be flagged only
            // through the mark on "tool".
            if (test.mode == 0)
                continue;
            const QString path = tree.writeFile(test.name, "x");
            ASSERT_EQ(::chmod(NativeNames::encode(path).constData(), test.mode), 0);
            if (marked) {
                ASSERT_TRUE(markDownloaded(path));
            }
        }
        tree.makeLink(QStringLiteral("toTool"), QStringLiteral("tool"));
        tree.makeLink(QStringLiteral("toNotes"), QStringLiteral("notes.txt"));

        const QList<FileItem> items = LocalFolderListing::read(tree.path(), false).items;
        ASSERT_EQ(items.size(), cases.size());
        for (const Case &test : cases) {
            const auto item = std::find_if(
                items.begin(), items.end(), [&](const FileItem &listed) { return listed.name == test.name; });
            ASSERT_NE(item, items.end()) << test.name.toStdString();
            const auto assessment = suspiciousFileAssessment(*item);
            // No assessment at all counts as not flagged, and the check on it comes first because
            // there would be no signals to search.
            const bool flaggedAsDownloaded = assessment
                && std::any_of(assessment->riskSignals.begin(), assessment->riskSignals.end(),
                    [](const auto &signal) { return signal.title == QLatin1String("Downloaded from the internet"); });
            // In the marked pass five of the seven items must be flagged; in the other pass none
            // may be, whatever their other risks.
            EXPECT_EQ(flaggedAsDownloaded, marked && test.flaggable) << test.name.toStdString();
            // For "notes.txt" this holds in the marked pass too, so a mark left unread must not
            // make its record differ from the one built alone.
            EXPECT_EQ(*item, FileItem::local(item->location())) << test.name.toStdString();
        }
    }
}

TEST(LocalFolderListing, LinksThroughALinkedFolderResolveFully)
{
    // The folder is listed through "alias", and "toInner" holds a relative target, so resolving it
    // has to pass through both links.
    TempTree tree;
    tree.makeFolder(QStringLiteral("real/inner"));
    tree.makeLink(QStringLiteral("real/toInner"), QStringLiteral("inner"));
    tree.makeLink(QStringLiteral("alias"), QStringLiteral("real"));
    const LocalFolderListing listing = LocalFolderListing::read(tree.path(QStringLiteral("alias")), false);
    ASSERT_EQ(listing.items.size(), 2);
    for (const FileItem &item : listing.items) {
        if (item.name == QLatin1String("toInner")) {
            // The expected path goes through "real", not "alias". The tree's own path is made
            // canonical first, since the temporary folder may itself lie behind a link.
            EXPECT_EQ(item.symlinkTargetPath(), QDir(tree.path()).canonicalPath() + QStringLiteral("/real/inner"));
            EXPECT_TRUE(item.isBrowsableFolder());
        }
    }
}

TEST(LocalFolderListing, UnreadableFolderGivesTheSystemsTextAndNoItems)
{
    TempTree tree;
    const QString file = tree.writeFile(QStringLiteral("plain.txt"), "x");
    // One path that does not exist and one that names a file, each with the system error that
    // opening it as a folder gives.
    const struct {
        QString folder;
        int error;
    } cases[] = {
        { tree.path(QStringLiteral("missing")), ENOENT },
        { file, ENOTDIR },
    };
    for (const auto &c : cases) {
        const LocalFolderListing listing = LocalFolderListing::read(c.folder, false);
        EXPECT_TRUE(listing.items.isEmpty());
        ASSERT_TRUE(listing.errorText);
        // Compared with strerror at run time, so the check holds in whatever language the system
        // reports its errors.
        EXPECT_TRUE(listing.errorText->contains(QString::fromLocal8Bit(std::strerror(c.error))))
            << listing.errorText->toStdString();
        EXPECT_TRUE(listing.errorText->contains(c.folder));
    }
}

TEST(LocalFolderListing, StopsWhenAsked)
{
    TempTree tree;
    // Enough entries that the listing has to ask more than once before it is through.
    for (int i = 0; i < 2000; ++i)
        tree.writeFile(QStringLiteral("f%1").arg(i));
    // Atomic, so that the count stays right if the question is asked from several threads.
    std::atomic<int> asked = 0;
    // The first question is answered with no and every later one with yes, so the stop falls after
    // the reading has begun.
    const LocalFolderListing listing = LocalFolderListing::read(tree.path(), false, [&] { return ++asked >= 2; });
    // More than two is allowed, as work already under way may ask again after the first yes.
    EXPECT_GE(asked, 2);
    EXPECT_TRUE(listing.items.isEmpty());
    // A stopped listing looks like that of an empty folder, with neither items nor an error, so a
    // caller has to remember that it asked for the stop.
    EXPECT_FALSE(listing.errorText);

    const LocalFolderListing complete = LocalFolderListing::read(tree.path(), false, [] { return false; });
    EXPECT_EQ(complete.items.size(), 2000);
}

// A folder that holds more than the first entries asked for hands them over, built, before the
// rest; one that holds no more lists whole without them.
TEST(LocalFolderListing, FirstEntriesComeBeforeTheRestAndStayFirst)
{
    TempTree tree;
    // Sizes run from 0 to 6 bytes (file 8 gets 1), so neighbouring records differ in more than
    // their names.
    for (int i = 0; i < 1300; ++i)
        tree.writeFile(QStringLiteral("f%1.txt").arg(i), QByteArray(i % 7, 'x'));
    // A 1301st entry that is not shown: if it were counted, the case of 1300 would wrongly hand
    // over its first entries.
    tree.writeFile(QStringLiteral(".hidden"));
    // The edge lies between 1299, where one entry remains for the rest, and 1300, where nothing
    // does.
    const struct {
        qsizetype firstCount;
        bool handedOver;
    } cases[] = { { 100, true }, { 1299, true }, { 1300, false }, { 5000, false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.firstCount);
        ListingProgress progress;
        progress.firstCount = c.firstCount;
        QList<QList<FileItem>> handed;
        // Stays at -1 unless the callback runs.
        qsizetype builtWhenHanded = -1;
        progress.firstEntries = [&](QList<FileItem> items) {
            handed << items;
            // Reads the counter during the callback; after the read it would show the full 1300.
            builtWhenHanded = progress.entriesRead;
        };
        // The listing writes to `progress` while it runs, and the callback reads from it, so the
        // object has to outlive the call.
        const LocalFolderListing listing = LocalFolderListing::read(tree.path(), false, {}, &progress);
        EXPECT_FALSE(listing.errorText);
        ASSERT_EQ(listing.items.size(), 1300);
        EXPECT_EQ(progress.entriesRead, 1300);
        if (!c.handedOver) {
            EXPECT_TRUE(handed.isEmpty());
            continue;
        }
        // The first entries arrive in one piece and once, not in growing batches.
        ASSERT_EQ(handed.size(), 1);
        ASSERT_EQ(handed.first().size(), c.firstCount);
        // Handed over before the rest was built, and the listing begins with the same records.
        EXPECT_EQ(builtWhenHanded, c.firstCount);
        // Order matters here, so nothing is sorted: entries already handed over must keep their
        // places in the full listing.
        EXPECT_EQ(listing.items.mid(0, c.firstCount), handed.first());
        for (const FileItem &item : handed.first())
            EXPECT_EQ(item, FileItem::local(tree.path(item.name))) << item.name.toStdString();
    }
}
