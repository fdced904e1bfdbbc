#include "platform/SourceRemoval.h"
#include "platform/AppError.h"

#include "support/LoopMount.h"
#include "support/TestSupport.h"
#include "support/TmpfsDisk.h"
#include "support/UnprivilegedUser.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The refusal's text, empty when the entry may go.
QString refusalOf(const QString &path)
{
    try {
        SourceRemoval::require(path);
        return {};
    } catch (const AppError &error) {
        return error.message();
    }
}

void makeFolder(const QString &path, mode_t mode)
{
    ASSERT_TRUE(QDir().mkpath(path)) << qPrintable(path);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << qPrintable(path);
}

void writeFile(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write("data");
}

} // namespace

// Each value of each rule that decides whether an entry may leave its folder: the folder writable
// or not, a sticky folder with the user's own entry and another's, the user's own sticky folder, a folder entry the
// user may change or not, the user root or not, the mount read-only or not. A missing entry is left to the step that
// needs it.
TEST(SourceRemoval, RefusesWhatTheSystemWouldNotRemoveWithTheSystemsText)
{
    CORVALENT_REQUIRE_ROOT();
    TmpfsDisk disk;
    ASSERT_TRUE(disk.mounted());
    const QString sticky = disk.path() + QStringLiteral("/shared");
    makeFolder(sticky, 01777);
    writeFile(sticky + QStringLiteral("/roots.txt"));
    // The user's own sticky folder: its owner may remove anyone's entry from it.
    const QString ownSticky = disk.path() + QStringLiteral("/drop-box");
    makeFolder(ownSticky, 01777);
    ASSERT_TRUE(handToUnprivilegedUser(ownSticky));
    writeFile(ownSticky + QStringLiteral("/roots.txt"));
    const QString own = disk.path() + QStringLiteral("/own");
    makeFolder(own, 0755);
    ASSERT_TRUE(handToUnprivilegedUser(own));

    const QString permissionDenied = systemErrorText(EACCES);
    runAsUnprivilegedUser([&] {
        writeFile(sticky + QStringLiteral("/mine.txt"));
        writeFile(ownSticky + QStringLiteral("/users.txt"));
        writeFile(own + QStringLiteral("/notes.txt"));
        for (const QString &folder : { QStringLiteral("/Open"), QStringLiteral("/Locked"), QStringLiteral("/Closed") })
            makeFolder(own + folder, 0755);
        writeFile(own + QStringLiteral("/Locked/inside.txt"));
        writeFile(own + QStringLiteral("/Closed/kept.txt"));
        makeFolder(own + QStringLiteral("/Locked"), 0555);
        makeFolder(own + QStringLiteral("/Closed"), 0555);
        const struct {
            QString path;
            QString refusal;
        } cases[] = {
            { own + QStringLiteral("/notes.txt"), {} },
            { own + QStringLiteral("/Open"), {} },
            { own + QStringLiteral("/Locked"), permissionDenied },
            { own + QStringLiteral("/Closed/kept.txt"), permissionDenied },
            { sticky + QStringLiteral("/mine.txt"), {} },
            { sticky + QStringLiteral("/roots.txt"), systemErrorText(EPERM) },
            { ownSticky + QStringLiteral("/roots.txt"), {} },
            { own + QStringLiteral("/missing"), {} },
        };
        for (const auto &example : cases)
            EXPECT_EQ(refusalOf(example.path), example.refusal) << qPrintable(example.path);
    });

    // Root removes what it likes, but not from a read-only disk.
    EXPECT_EQ(refusalOf(sticky + QStringLiteral("/mine.txt")), QString());
    EXPECT_EQ(refusalOf(ownSticky + QStringLiteral("/users.txt")), QString());
    EXPECT_EQ(refusalOf(own + QStringLiteral("/Closed/kept.txt")), QString());
    ASSERT_TRUE(disk.makeReadOnly());
    EXPECT_EQ(refusalOf(own + QStringLiteral("/notes.txt")), systemErrorText(EROFS));
    EXPECT_EQ(refusalOf(own + QStringLiteral("/missing")), QString());
}
