/*
 * Checks how files are saved through a hidden sidecar beside the target that is then moved into
 * place. The tests cover the sidecar's name, what the new file takes over from the old one, and
 * the cases where a save is refused or fails. Files with a second name are instead written in
 * place, so inode numbers serve to tell the two ways apart. Most tests end by listing the folder,
 * because a leftover sidecar is as much a failure as wrong contents. Those that may involve a
 * hidden copy of the old bytes also expect no record of one to remain.
 */
#include "platform/SidecarWrite.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/FileAccess.h"
#include "platform/HiddenCopies.h"
#include "platform/NativeNames.h"

#include "support/FileSizeLimit.h"
#include "support/LoopMount.h"
#include "support/TestSupport.h"
#include "support/UnprivilegedUser.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

TEST(SidecarWrite, NameIsHiddenBesideTheTargetAndNewEachTime)
{
    TempTree tree;
    const QString target = tree.path(QStringLiteral("a b.zip"));
    const QString first = SidecarWrite::sidecarPath(target, QStringLiteral("edit"), QStringLiteral(".zip"));
    const QString second = SidecarWrite::sidecarPath(target, QStringLiteral("edit"), QStringLiteral(".zip"));
    // The parts are a dot, the target's full name, the program's mark with the purpose, a UUID in
    // capitals and the given suffix. The anchors at both ends rule out anything extra.
    const QRegularExpression form(QStringLiteral(
        "^\\.a b\\.zip\\.corvalent-edit-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.zip$"));
    // The sidecar must be in the target's own folder, as a rename cannot cross file systems.
    for (const QString &sidecar : { first, second }) {
        EXPECT_EQ(QFileInfo(sidecar).absolutePath(), tree.path()) << sidecar.toStdString();
        EXPECT_TRUE(form.match(QFileInfo(sidecar).fileName()).hasMatch()) << sidecar.toStdString();
    }
    EXPECT_NE(first, second);
    // Without a suffix the name ends with the UUID: 32 hex digits and 4 hyphens make the 36
    // characters.
    EXPECT_TRUE(QFileInfo(SidecarWrite::sidecarPath(target, QStringLiteral("hex")))
                    .fileName()
                    .contains(QRegularExpression(QStringLiteral("^\\.a b\\.zip\\.corvalent-hex-[0-9A-F-]{36}$"))));
}

TEST(SidecarWrite, NameKeepsTheBytesOfANameThatIsNoUtf8)
{
    TempTree tree;
    const QByteArray folder = NativeNames::encode(tree.path());
    // The bytes FF and FE occur in no UTF-8 text, so the name survives only if decode and encode
    // undo each other exactly.
    const QString target = NativeNames::decode(folder + "/caf\xFF\xFE.txt");
    const QString sidecar = SidecarWrite::sidecarPath(target, QStringLiteral("copy"));
    EXPECT_TRUE(NativeNames::encode(sidecar).startsWith(folder + "/.caf\xFF\xFE.txt.corvalent-copy-"))
        << NativeNames::encode(sidecar).toHex().toStdString();
    // Through such a sidecar the file takes exactly its own bytes as its name, and no sidecar stays.
    SidecarWrite::createNew(target, QStringLiteral("copy"), "bytes");
    const QByteArray made = folder + "/caf\xFF\xFE.txt";
    // The raw system calls look for the exact bytes, with no conversion of names by Qt in between.
    struct stat info { };
    EXPECT_EQ(::lstat(made.constData(), &info), 0);
    QList<QByteArray> names;
    if (DIR *listed = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(listed)) {
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                names << QByteArray(entry->d_name);
        }
        ::closedir(listed);
    }
    EXPECT_EQ(names, QList<QByteArray> { QByteArray("caf\xFF\xFE.txt") });
    ::unlink(made.constData()); // the temporary folder's own clean-up reads names as UTF-8
}

TEST(SidecarWrite, ReplaceKeepsTheTargetsPermissionsAndLeavesOnlyTheTarget)
{
    TempTree tree;
    const QString target = tree.writeFile(QStringLiteral("notes.txt"), "old");
    // 0640 differs from the 0644 a new file gets under the common umask of 022, so a match points
    // to the old file's mode being carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    SidecarWrite::replaceContents(target, QStringLiteral("hex"), "new contents");
    EXPECT_EQ(tree.read(QStringLiteral("notes.txt")), "new contents");
    EXPECT_EQ(permissionBits(target), 0640u);
    EXPECT_EQ(entryNames(tree.path()), QStringList { QStringLiteral("notes.txt") });
}

TEST(SidecarWrite, ReplaceMovesIntoPlaceWhenThereIsNoTarget)
{
    // With no old file to copy from, the mode comes from the umask: 0666 without 022 is 0644. The
    // umask belongs to the whole process, so it is set to a known value here and put back before
    // the checks.
    const mode_t previous = ::umask(022);
    TempTree tree;
    const QString target = tree.path(QStringLiteral("fresh.bin"));
    SidecarWrite::replaceContents(target, QStringLiteral("sync"), QByteArray(100000, 'z'));
    ::umask(previous);
    EXPECT_EQ(tree.read(QStringLiteral("fresh.bin")), QByteArray(100000, 'z'));
    EXPECT_EQ(permissionBits(target), 0644u);
    EXPECT_EQ(entryNames(tree.path()), QStringList { QStringLiteral("fresh.bin") });
}

TEST(SidecarWrite, AFailedReplaceRemovesTheSidecarAndLeavesTheTarget)
{
    TempTree tree;
    // A non-empty folder cannot be renamed over: the one-step replace fails.
    tree.writeFile(QStringLiteral("target/inside.txt"), "kept");
    const QString target = tree.path(QStringLiteral("target"));
    // The sidecar is made by hand here, so that replaceWithSidecar is tested alone, with a rename
    // that is bound to fail.
    const QString sidecar = SidecarWrite::sidecarPath(target, QStringLiteral("compare-staging"));
    QFile file(sidecar);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("staged");
    file.close();
    EXPECT_THROW(SidecarWrite::replaceWithSidecar(sidecar, target, 0600), AppError);
    // On failure the call also removes the sidecar it was handed; the caller has nothing to clean
    // up.
    EXPECT_FALSE(QFile::exists(sidecar));
    EXPECT_EQ(tree.read(QStringLiteral("target/inside.txt")), "kept");

    // A sidecar that is a link is never followed or given permissions; it goes too.
    const QString victim = tree.writeFile(QStringLiteral("victim"), "private");
    // The victim starts at 0600 and the call asks for 0644, so a chmod that went through the link
    // would show in the victim's mode.
    ASSERT_EQ(::chmod(QFile::encodeName(victim).constData(), 0600), 0);
    const QString linkSidecar = SidecarWrite::sidecarPath(tree.path(QStringLiteral("other")), QStringLiteral("hex"));
    ASSERT_TRUE(QFile::link(victim, linkSidecar));
    EXPECT_THROW(SidecarWrite::replaceWithSidecar(linkSidecar, tree.path(QStringLiteral("other")), 0644), AppError);
    EXPECT_EQ(permissionBits(victim), 0600u);
    // exists() follows links and would miss one that points nowhere, so the link itself is asked
    // for too.
    EXPECT_FALSE(QFileInfo::exists(linkSidecar) || QFileInfo(linkSidecar).isSymLink());
    EXPECT_FALSE(tree.exists(QStringLiteral("other")));
}

TEST(SidecarWrite, PermissionsOfAMissingTargetAreNone)
{
    TempTree tree;
    // Only a missing entry gives an empty result. A path below a regular file fails with another
    // error (ENOTDIR, not ENOENT) and must throw, or a real problem would pass for a new file.
    EXPECT_EQ(SidecarWrite::permissionsOf(tree.path(QStringLiteral("missing"))), std::nullopt);
    EXPECT_THROW(
        SidecarWrite::permissionsOf(tree.writeFile(QStringLiteral("file")) + QStringLiteral("/below")), AppError);
}

TEST(SidecarWrite, CreateNewNeverReplacesAndLeavesNoSidecar)
{
    TempTree tree;
    const QString target = tree.path(QStringLiteral("image.png"));
    SidecarWrite::createNew(target, QStringLiteral("new"), "contents");
    EXPECT_EQ(tree.read(QStringLiteral("image.png")), "contents");
    EXPECT_EQ(permissionBits(target), FileAccess::userFileMode());

    // This link points at nothing, yet its name is taken. A check that follows links would find no
    // file there and might replace the link or create elsewhere.png through it.
    tree.makeLink(QStringLiteral("link.png"), tree.path(QStringLiteral("elsewhere.png")));
    for (const QString &taken : { target, tree.path(QStringLiteral("link.png")) }) {
        try {
            SidecarWrite::createNew(taken, QStringLiteral("new"), "other");
            ADD_FAILURE() << "replaced " << taken.toStdString();
        } catch (const AppError &error) {
            // A taken name is reported with the system's own text for EEXIST, for a file and a
            // dangling link alike.
            EXPECT_EQ(error.message(), systemErrorText(EEXIST));
        }
    }
    EXPECT_EQ(tree.read(QStringLiteral("image.png")), "contents");
    EXPECT_FALSE(tree.exists(QStringLiteral("elsewhere.png")));
    // The two refused attempts must leave no sidecar behind either.
    EXPECT_EQ(entryNames(tree.path()), (QStringList { QStringLiteral("image.png"), QStringLiteral("link.png") }));
}

TEST(SidecarWrite, SidecarNamesOfLongNamesStayWithinTheLimitAndKeepTheirUniquePart)
{
    const QByteArray eAcute = QStringLiteral("é").toUtf8();
    const QByteArray smile = QStringLiteral("😀").toUtf8();
    // validUtf8 tells whether the name is valid to begin with; only then must the shortened name
    // be valid too.
    struct Case {
        const char *what;
        QByteArray name;
        bool validUtf8;
    };
    // The long names are all exactly 255 bytes: 127 two-byte characters and one letter, or 63
    // four-byte characters and three letters. Putting the letter first instead of last shifts the
    // character borders by one byte, so that the cut falls once inside a character and once
    // between two.
    const Case cases[] = {
        { "short", "notes.txt", true },
        { "255 ASCII bytes", QByteArray(255, 'a'), true },
        { "two-byte characters", eAcute.repeated(127) + 'a', true },
        { "two-byte characters, cut between", 'a' + eAcute.repeated(127), true },
        { "four-byte characters", smile.repeated(63) + "abc", true },
        { "no UTF-8", QByteArray(255, '\xff'), false },
        { "stray continuation bytes", QByteArray(255, '\x80'), false },
    };
    static const QRegularExpression tail(
        QStringLiteral("\\.corvalent-upload-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.part$"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray sidecar = SidecarWrite::sidecarName(c.name, u"upload", u".part");
        // Linux limits a file name to 255 bytes, not characters, so the size is taken from the
        // encoded name.
        EXPECT_LE(sidecar.size(), 255);
        ASSERT_TRUE(sidecar.startsWith('.'));
        // None of the test names contains this mark, so its first occurrence is where the added
        // part starts.
        const qsizetype tailStart = sidecar.indexOf(".corvalent-upload-");
        ASSERT_GT(tailStart, 0);
        EXPECT_TRUE(tail.match(QString::fromLatin1(sidecar.mid(tailStart))).hasMatch()) << sidecar.constData();
        // What is left of the original name, without the leading dot. Here the added part takes 18
        // + 36 + 5 = 59 bytes, which leaves 255 - 1 - 59 = 195. For names of two-byte characters
        // only, 195 falls inside a character and 194 bytes stay; for four-byte ones 192 stay. That
        // is the 3 bytes of slack allowed below.
        const QByteArray kept = sidecar.mid(1, tailStart - 1);
        EXPECT_TRUE(c.name.startsWith(kept));
        // Only what the limit needs is cut, at most a character's worth more.
        EXPECT_GE(kept.size(), qMin<qsizetype>(c.name.size(), 255 - 1 - (sidecar.size() - tailStart) - 3));
        if (c.validUtf8) {
            EXPECT_TRUE(QUtf8StringView(kept).isValidUtf8());
        }
    }
    // The dot, the name, \".corvalent-\", the UUID and \".download\" add up to 58. With an empty
    // purpose there is no second hyphen.
    EXPECT_EQ(SidecarWrite::sidecarName("a", {}, u".download").size(), 1 + 1 + 11 + 36 + 9);
}

TEST(SidecarWrite, FilesWithNamesOfTheFullLengthAreWritten)
{
    TempTree tree;
    // Each é takes two bytes in UTF-8, so 127 of them and the z make 255 bytes. The target's own
    // name just fits, and a sidecar can only be made by shortening it.
    const QString longest = QString(127, QChar(0xE9)) + QLatin1Char('z');
    ASSERT_EQ(QFile::encodeName(longest).size(), 255);
    const QString target = tree.path(longest);
    SidecarWrite::createNew(target, QStringLiteral("new"), "new file");
    EXPECT_EQ(tree.read(longest), "new file");
    // Both ways of writing are tried: first a new file, then a replacement of the one just made.
    // In both the final name must come out uncut.
    SidecarWrite::replaceContents(target, QStringLiteral("hex"), "replaced");
    EXPECT_EQ(tree.read(longest), "replaced");
    EXPECT_EQ(entryNames(tree.path()), QStringList { longest });
}

namespace {

struct Owner {
    uid_t uid;
    gid_t gid;
};

// lstat reports on the entry itself, so for a link this is the link's owner, not its target's.
Owner ownerOf(const QString &path)
{
    struct stat info { };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return { info.st_uid, info.st_gid };
}

// Gives 0 when the entry cannot be read. A changed number means that another file now has the
// name; the same number means that the file was written in place.
ino_t inodeOf(const QString &path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Lists the records that HiddenCopies keeps in the application's folder, hidden ones included. A
// folder that does not exist also gives an empty list, so the tests need not create it.
QStringList hiddenCopyRecords()
{
    return QDir(HiddenCopies::recordsFolder(AppPaths::applicationFolder()))
        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Root saving another user's file: the new file is that user's, with the set-id bits the change
// of owner would clear.
TEST(SidecarWrite, ReplaceKeepsTheOwnerGroupAndSetIdBitsOfTheFile)
{
    CORVALENT_REQUIRE_ROOT();
    TempTree tree;
    const QString target = tree.writeFile(QStringLiteral("tool"), "old");
    const QByteArray native = QFile::encodeName(target);
    // The two numbers differ from each other, so that swapping user and group would show.
    ASSERT_EQ(::chown(native.constData(), 12345, 23456), 0);
    // The mode is set after the owner because chown clears the set-id bits of an executable file.
    // 06750 is set-user-id and set-group-id on top of 0750.
    ASSERT_EQ(::chmod(native.constData(), 06750), 0);
    const ino_t before = inodeOf(target);
    SidecarWrite::replaceContents(target, QStringLiteral("hex"), "new contents");
    EXPECT_EQ(tree.read(QStringLiteral("tool")), "new contents");
    EXPECT_NE(inodeOf(target), before); // through the sidecar
    EXPECT_EQ(ownerOf(target).uid, 12345u);
    EXPECT_EQ(ownerOf(target).gid, 23456u);
    EXPECT_EQ(permissionBits(target), 06750u);
    EXPECT_EQ(entryNames(tree.path()), QStringList { QStringLiteral("tool") });
    EXPECT_EQ(hiddenCopyRecords(), QStringList());
}

// A user may write root's file but cannot give the new one to root: nothing is renamed.
TEST(SidecarWrite, AnOwnerThatCannotBeKeptStopsTheReplaceBeforeTheRename)
{
    CORVALENT_REQUIRE_ROOT();
    TempTree tree;
    const QString folder = tree.makeFolder(QStringLiteral("shared"));
    const QString target = tree.writeFile(QStringLiteral("shared/notes.txt"), "root's notes");
    // Everyone may write the file, and the user owns the folder around it. Contents and rename
    // would both be allowed, which leaves the owner as the only thing that can stop the save.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0666), 0);
    ASSERT_TRUE(handToUnprivilegedUser(folder));
    runAsUnprivilegedUser([&] {
        try {
            SidecarWrite::replaceContents(target, QStringLiteral("hex"), "the user's notes");
            ADD_FAILURE() << "replaced";
        } catch (const AppError &error) {
            EXPECT_EQ(
                error.message(), QStringLiteral("The owner of “notes.txt” could not be kept: Operation not permitted"));
        }
        EXPECT_EQ(hiddenCopyRecords(), QStringList());
    });
    // The old bytes and the old owner together show that the refusal came before the rename, and
    // the listing shows that the sidecar went.
    EXPECT_EQ(tree.read(QStringLiteral("shared/notes.txt")), "root's notes");
    EXPECT_EQ(ownerOf(target).uid, 0u);
    EXPECT_EQ(entryNames(folder), QStringList { QStringLiteral("notes.txt") });
}

// Renaming over a name would split it from the file's other names: such a file is written in
// place, shorter or longer than before, and every name sees the new bytes.
TEST(SidecarWrite, AFileWithOtherNamesIsWrittenInPlace)
{
    struct Case {
        const char *what;
        bool symbolic;
        QByteArray contents;
    };
    // The old contents are 16 bytes. The 3 bytes of \"new\" require the file to be cut, or an old
    // tail would stay; 70000 bytes require it to grow.
    for (const Case &c :
        { Case { "hard link, shorter", false, "new" }, Case { "hard link, longer", false, QByteArray(70000, 'n') },
            Case { "symbolic link", true, "through the link" } }) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const QString file = tree.writeFile(QStringLiteral("file.txt"), "the old contents");
        const QString other = tree.path(QStringLiteral("other.txt"));
        if (c.symbolic)
            ASSERT_TRUE(QFile::link(file, other));
        else
            ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
        const ino_t inode = inodeOf(file);
        // The save goes through the second name and passes the version just read, so the check for
        // changes is part of this path too. The result describes the file after the write and must
        // equal a fresh versionAt, which lets a caller use it for the next save.
        const SidecarWrite::FileVersion written
            = SidecarWrite::replaceContents(other, QStringLiteral("hex"), c.contents, SidecarWrite::versionAt(other));
        EXPECT_EQ(tree.read(QStringLiteral("file.txt")), c.contents);
        EXPECT_EQ(tree.read(QStringLiteral("other.txt")), c.contents);
        // The same inode proves that the bytes went into the existing file. After a rename only
        // one of the names would have the new contents.
        EXPECT_EQ(inodeOf(file), inode);
        EXPECT_EQ(QFileInfo(other).isSymLink(), c.symbolic);
        EXPECT_EQ(SidecarWrite::versionAt(other), written);
        EXPECT_EQ(entryNames(tree.path()), (QStringList { QStringLiteral("file.txt"), QStringLiteral("other.txt") }));
        EXPECT_EQ(hiddenCopyRecords(), QStringList());
    }
}

// What another program did since the file was read is never written over.
TEST(SidecarWrite, AFileChangedSinceItWasReadIsRefusedAndLeftAsItIs)
{
    using Version = SidecarWrite::FileVersion;
    // One change made by another program: linked gives the file a second name first, change is run
    // between reading the version and saving, and after is what the file must hold at the end. A
    // null after means that there must be no file.
    struct Case {
        const char *what;
        bool linked;
        std::function<void(TempTree &, const Version &)> change;
        QByteArray after;
    };
    const auto setTime = [](const QString &path, qint64 seconds, qint64 nanoseconds) {
        // The first entry is the access time, which UTIME_OMIT leaves alone; only the modification
        // time is set.
        const timespec times[2] = { { 0, UTIME_OMIT }, { time_t(seconds), long(nanoseconds) } };
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    const auto rewrite = [&](TempTree &tree, const Version &) {
        // The new text has the same 10 bytes as the old, so the size gives nothing away. A fixed
        // time makes the difference certain, however fast the test runs.
        setTime(tree.writeFile(QStringLiteral("f.bin"), "OLD BYTES!"), 2'000'000'000, 0);
    };
    // Within the second it was read in: only the nanoseconds tell.
    const auto rewriteWithinTheSecond = [&](TempTree &tree, const Version &read) {
        // Adds one nanosecond and wraps at a full second, as the field must stay below
        // 1'000'000'000: 999'999'999 becomes 0. The seconds stay as they were in either case.
        setTime(tree.writeFile(QStringLiteral("f.bin"), "OLD BYTES!"), read.modifiedSeconds,
            (read.modifiedNanoseconds + 1) % 1'000'000'000);
    };
    const auto shrink = [](TempTree &tree, const Version &) { QFile::resize(tree.path(QStringLiteral("f.bin")), 3); };
    // As an editor's save does; `alike`: of the same size and time, so that only the inode tells.
    const auto replace = [&](const QByteArray &contents, bool alike) {
        // The returned function runs after this call has ended, so it holds its own copies of
        // contents and alike. setTime may be held by reference because it lives as long as the
        // test.
        return [&setTime, contents, alike](TempTree &tree, const Version &read) {
            const QString moved = tree.writeFile(QStringLiteral("moved"), contents);
            if (alike)
                setTime(moved, read.modifiedSeconds, read.modifiedNanoseconds);
            ::rename(QFile::encodeName(moved).constData(),
                QFile::encodeName(tree.path(QStringLiteral("f.bin"))).constData());
        };
    };
    const auto remove = [](TempTree &tree, const Version &) { QFile::remove(tree.path(QStringLiteral("f.bin"))); };
    // Each row changes something different: the file's existence, its time, the nanoseconds alone,
    // its size, or the inode. The last row repeats the shrinking for a file with two names, as
    // that one is saved in place and needs the same check there.
    const Case cases[] = {
        { "removed", false, remove, QByteArray() },
        { "rewritten, same size", false, rewrite, "OLD BYTES!" },
        { "rewritten, same size, within the second", false, rewriteWithinTheSecond, "OLD BYTES!" },
        { "shrunk", false, shrink, "old" },
        { "replaced by a rename", false, replace("other file", false), "other file" },
        { "replaced by a rename, same size and time", false, replace("other one!", true), "other one!" },
        { "shrunk, with a second name", true, shrink, "old" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const QString path = tree.writeFile(QStringLiteral("f.bin"), "old bytes!");
        if (c.linked) {
            ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                          QFile::encodeName(tree.path(QStringLiteral("g.bin"))).constData()),
                0);
        }
        // The version is read before the change, as a program does when it opens the file, and
        // handed to the save afterwards.
        const std::optional<SidecarWrite::FileVersion> read = SidecarWrite::versionAt(path);
        ASSERT_TRUE(read);
        c.change(tree, *read);
        try {
            SidecarWrite::replaceContents(path, QStringLiteral("hex"), "edited!!!!", read);
            ADD_FAILURE() << "written over";
        } catch (const SidecarWrite::FileChangedError &error) {
            EXPECT_EQ(error.message(), QStringLiteral("“f.bin” changed on disk since it was opened."));
        }
        // A removed file must stay removed: the save may not bring it back.
        EXPECT_EQ(tree.exists(QStringLiteral("f.bin")), !c.after.isNull());
        if (!c.after.isNull()) {
            EXPECT_EQ(tree.read(QStringLiteral("f.bin")), c.after);
        }
        // Only sidecars are searched for, by the mark in their names, since g.bin may rightly be
        // there.
        EXPECT_EQ(entryNames(tree.path()).filter(QStringLiteral("corvalent")), QStringList());
        EXPECT_EQ(hiddenCopyRecords(), QStringList());
    }
}

// A write in place that fails midway (here at the size limit of the process) puts the old bytes
// back; no copy of them stays.
TEST(SidecarWrite, AnInPlaceWriteThatFailsPutsTheOldBytesBack)
{
    TempTree tree;
    // The old 10000 bytes fit under the limit of 65536 and the new 200000 do not. The write
    // therefore fails on the way, while putting the old bytes back remains possible. The second
    // name is what makes the save go in place.
    const QByteArray old(10000, 'o');
    const QString file = tree.writeFile(QStringLiteral("a.bin"), old);
    ASSERT_EQ(
        ::link(QFile::encodeName(file).constData(), QFile::encodeName(tree.path(QStringLiteral("b.bin"))).constData()),
        0);
    const QByteArray larger(200000, 'n');
    {
        const FileSizeLimit limit(65536);
        try {
            SidecarWrite::replaceContents(file, QStringLiteral("hex"), larger);
            ADD_FAILURE() << "written past the limit";
        } catch (const AppError &error) {
            EXPECT_EQ(
                error.message(), QStringLiteral("The new contents of “a.bin” could not be written: File too large"));
        }
    }
    // Size and contents must both be back: no new bytes at the front and no longer tail. Both
    // names are read, as they share one file.
    EXPECT_EQ(tree.read(QStringLiteral("a.bin")), old);
    EXPECT_EQ(tree.read(QStringLiteral("b.bin")), old);
    EXPECT_EQ(hiddenCopyRecords(), QStringList());
}
