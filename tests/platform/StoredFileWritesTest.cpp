/*
 * Checks how a failed write of a settings file becomes a notice to the user, and that such a
 * failure leaves the old contents alone. A test changes a value through Settings::open(), then
 * either polls the shared StoredFileWrites object for its notice or calls
 * OrderedWrites::waitForAll() before it reads the file back. That object and the folder QSettings
 * writes to belong to the whole process, so the tests dismiss the notices they raise and put back
 * the path they redirect. The last test calls SettingsFileWrite directly, with neither a queue nor
 * a notice.
 */
#include "platform/StoredFileWrites.h"
#include "platform/OrderedWrites.h"
#include "platform/Settings.h"
#include "platform/SettingsFileWrite.h"

#include "support/ArchiveFixtures.h"
#include "support/TestSupport.h"
#include "support/UnprivilegedUser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

#include <sys/stat.h>

// QSettings says only that it failed: the notice carries the system's reason all the same, and the
// file keeps what it held.
TEST(StoredFileWrites, ASettingsFileTheUserMayNotWriteIsToldWithTheSystemsReason)
{
    // QSettings can be told a path but not asked for it, so the current one is derived before the
    // redirect: two steps up from <folder>/Corvalent/Corvalent.conf is <folder>.
    const QString configHome = QFileInfo(QFileInfo(Settings::open().fileName()).absolutePath()).absolutePath();
    // Root is not held back by permission bits, so the read-only mode set below refuses a write
    // only for a user without privileges.
    runAsUnprivilegedUser([] {
        TempTree tree;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, tree.makeFolder(QStringLiteral("config")));
        const QString file = tree.writeFile(QStringLiteral("config/Corvalent/Corvalent.conf"), "[General]\nkept=1\n");
        const QByteArray native = QFile::encodeName(file);
        // Just the file is read-only. Its folder stays writable, so a rename over the file would
        // go through; the test expects the file's own mode to be respected.
        ASSERT_EQ(::chmod(native.constData(), 0444), 0);
        StoredFileWrites &writes = StoredFileWrites::shared();

        Settings::open().setValue(QStringLiteral("changed"), 2);
        // The outcome is not known when setValue returns, so the notice has to be waited for.
        ASSERT_TRUE(waitUntil([&] { return writes.notice().has_value(); }));
        EXPECT_EQ(writes.notice(),
            file
                + QStringLiteral(
                    " could not be written: Permission denied. Corvalent tries again at the next change."));
        writes.dismissNotice();
        EXPECT_EQ(fileBytes(file), QByteArray("[General]\nkept=1\n"));

        ASSERT_EQ(::chmod(native.constData(), 0644), 0);
        // One new change brings out the refused one as well: after this write the file is expected
        // to hold `kept`, `changed` and `later`.
        Settings::open().setValue(QStringLiteral("later"), 3);
        OrderedWrites::waitForAll();
        const QSettings written(file, QSettings::IniFormat);
        EXPECT_EQ(written.value(QStringLiteral("kept")).toInt(), 1);
        EXPECT_EQ(written.value(QStringLiteral("changed")).toInt(), 2);
        EXPECT_EQ(written.value(QStringLiteral("later")).toInt(), 3);
    });
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configHome);
    // The keys are removed once the path is back, so the removal applies to the usual settings and
    // later tests find neither key there.
    Settings::open().remove(QStringLiteral("changed"));
    Settings::open().remove(QStringLiteral("later"));
    OrderedWrites::waitForAll();
}

// A file that keeps failing is told of once, not at every write; once a write of it succeeds, the
// next failure is told again.
TEST(StoredFileWrites, AFailingFileIsToldOnceUntilAWriteOfItSucceeds)
{
    StoredFileWrites &writes = StoredFileWrites::shared();
    writes.dismissNotice();
    // The path serves as a key and as text in the message: the test reports by hand and writes no
    // file.
    const QString path = QStringLiteral("/nowhere/session.json");
    const QString told
        = path + QStringLiteral(" could not be written: Disk full. Corvalent tries again at the next change.");
    writes.reportFailure(path, QStringLiteral("Disk full"));
    ASSERT_TRUE(waitUntil([&] { return writes.notice().has_value(); }));
    EXPECT_EQ(writes.notice(), told);
    writes.dismissNotice();
    // This second failure has already been told. Without the success reported after it, the third
    // failure would stay silent too and the wait below would run out.
    writes.reportFailure(path, QStringLiteral("Disk full"));
    writes.reportSuccess(path);
    writes.reportFailure(path, QStringLiteral("Disk full"));
    ASSERT_TRUE(waitUntil([&] { return writes.notice().has_value(); }, 5000));
    // Handles events still queued, so a late change to the notice would show in the comparison.
    QCoreApplication::processEvents();
    EXPECT_EQ(writes.notice(), told);
    // Ends the failing state of this path in the shared object, so it does not carry over into
    // later tests.
    writes.reportSuccess(path);
    writes.dismissNotice();
}

// QSettings alone renamed a file cut short by a full disk over the good one and said nothing.
TEST(StoredFileWrites, ASettingsWriteThatDoesNotFitLeavesTheFileAsItWasAndIsTold)
{
    const QString configHome = QFileInfo(QFileInfo(Settings::open().fileName()).absolutePath()).absolutePath();
    SmallDisk disk(1);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, disk.path());
    const QString file = Settings::open().fileName();
    // Confirms that the redirect took hold before the disk is filled; otherwise the values would
    // go to the usual settings file.
    ASSERT_TRUE(file.startsWith(disk.path())) << file.toStdString() << " " << disk.path().toStdString();
    StoredFileWrites &writes = StoredFileWrites::shared();
    Settings::open().setValue(QStringLiteral("kept"), QString(3000, QLatin1Char('k')));
    OrderedWrites::waitForAll();
    const QByteArray before = fileBytes(file);
    ASSERT_TRUE(before.contains("kept=kkk"));

    // Room for a few pages, not for the value below.
    QFile filler(disk.path() + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // Flushing after each block hands it to the file system at once, so the full disk shows up
    // here and not at close.
    while (filler.write(block) == block.size() && filler.flush()) { }
    filler.close();
    // Taking 5 * 4096 = 20480 bytes off the filler lets a write begin but not finish the 200000
    // letters, which is the case that could leave a file cut short.
    ASSERT_TRUE(QFile::resize(filler.fileName(), QFileInfo(filler.fileName()).size() - 5 * block.size()));

    Settings::open().setValue(QStringLiteral("large"), QString(200000, QLatin1Char('l')));
    ASSERT_TRUE(waitUntil([&] { return writes.notice().has_value(); }));
    EXPECT_EQ(writes.notice().value_or(QString()).toStdString(),
        (file
            + QStringLiteral(
                " could not be written: No space left on device. Corvalent tries again at the next change."))
            .toStdString());
    writes.dismissNotice();
    EXPECT_EQ(fileBytes(file), before);
    // The hidden entries are listed too, so a temporary file left behind by the failed write would
    // be noticed.
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .join(QLatin1Char(' '))
                  .toStdString(),
        "Corvalent.conf");

    ASSERT_TRUE(QFile::remove(filler.fileName()));
    // With space free again, one further change must also store the large value that was refused
    // before.
    Settings::open().setValue(QStringLiteral("later"), 3);
    OrderedWrites::waitForAll();
    const QSettings written(file, QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("kept")).toString(), QString(3000, QLatin1Char('k')));
    EXPECT_EQ(written.value(QStringLiteral("large")).toString().size(), 200000);
    EXPECT_EQ(written.value(QStringLiteral("later")).toInt(), 3);

    // The path goes back while `disk` still exists, so the removals below reach the usual settings
    // file.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configHome);
    for (const char *key : { "kept", "large", "later" })
        Settings::open().remove(QString::fromLatin1(key));
    OrderedWrites::waitForAll();
}

// Every key on a line of its own, whatever its group or characters, and a cut anywhere shows.
TEST(SettingsFileWrite, AFileIsWholeOnlyWithEveryKeyLineAndItsLastLineBreak)
{
    TempTree tree;
    // The keys and values are ones that could be mistaken for the file's structure: an equals
    // sign, brackets, a text line that looks like a group header, an empty value. The byte array
    // needs its length of 5 because it contains a zero.
    const QMap<QString, QVariant> values { { QStringLiteral("a/b/c"), 1 }, { QStringLiteral("General/x"), 2 },
        { QStringLiteral("x=y"), 3 }, { QStringLiteral("[br]"), QStringList { "a", "b,c" } },
        { QStringLiteral("text"), QStringLiteral("one\n[two]\nthree") }, { QStringLiteral("group/[sub"), 4 },
        { QStringLiteral("bytes"), QByteArray("a\nb\0c", 5) }, { QStringLiteral("empty"), QString() } };
    const QString file = tree.path(QStringLiteral("settings.conf"));
    ASSERT_TRUE(SettingsFileWrite::replace(file, values).has_value());
    const QByteArray contents = fileBytes(file);
    EXPECT_TRUE(SettingsFileWrite::holdsEveryKey(contents, values.size()));
    // The cuts run from 1 byte to one short of the whole; the last drops nothing but the final
    // line break and must still count as incomplete.
    for (qsizetype cut = 1; cut < contents.size(); ++cut)
        EXPECT_FALSE(SettingsFileWrite::holdsEveryKey(contents.left(cut), values.size())) << cut;
    const QSettings read(file, QSettings::IniFormat);
    EXPECT_EQ(read.allKeys().size(), values.size());
    EXPECT_EQ(read.value(QStringLiteral("text")).toString(), QStringLiteral("one\n[two]\nthree"));
    // The replacement must leave no helper file beside the finished one.
    EXPECT_EQ(QDir(tree.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("settings.conf") });
}
