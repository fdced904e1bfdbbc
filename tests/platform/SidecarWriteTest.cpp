#include "platform/SidecarWrite.h"
#include "platform/AppError.h"
#include "platform/FileAccess.h"
#include "platform/NativeNames.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

TEST(SidecarWrite, NameIsHiddenBesideTheTargetAndNewEachTime)
{
    TempTree tree;
    const QString target = tree.path(QStringLiteral("a b.zip"));
    const QString first = SidecarWrite::sidecarPath(target, QStringLiteral("edit"), QStringLiteral(".zip"));
    const QString second = SidecarWrite::sidecarPath(target, QStringLiteral("edit"), QStringLiteral(".zip"));
    const QRegularExpression form(QStringLiteral(
        "^\\.a b\\.zip\\.corvalent-edit-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.zip$"));
    for (const QString &sidecar : { first, second }) {
        EXPECT_EQ(QFileInfo(sidecar).absolutePath(), tree.path()) << sidecar.toStdString();
        EXPECT_TRUE(form.match(QFileInfo(sidecar).fileName()).hasMatch()) << sidecar.toStdString();
    }
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo(SidecarWrite::sidecarPath(target, QStringLiteral("hex")))
                    .fileName()
                    .contains(QRegularExpression(QStringLiteral("^\\.a b\\.zip\\.corvalent-hex-[0-9A-F-]{36}$"))));
}

TEST(SidecarWrite, NameKeepsTheBytesOfANameThatIsNoUtf8)
{
    TempTree tree;
    const QByteArray folder = NativeNames::encode(tree.path());
    const QString target = NativeNames::decode(folder + "/caf\xFF\xFE.txt");
    const QString sidecar = SidecarWrite::sidecarPath(target, QStringLiteral("copy"));
    EXPECT_TRUE(NativeNames::encode(sidecar).startsWith(folder + "/.caf\xFF\xFE.txt.corvalent-copy-"))
        << NativeNames::encode(sidecar).toHex().toStdString();
    // Through such a sidecar the file takes exactly its own bytes as its name, and no sidecar stays.
    SidecarWrite::createNew(target, QStringLiteral("copy"), "bytes");
    const QByteArray made = folder + "/caf\xFF\xFE.txt";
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
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    SidecarWrite::replaceContents(target, QStringLiteral("hex"), "new contents");
    EXPECT_EQ(tree.read(QStringLiteral("notes.txt")), "new contents");
    EXPECT_EQ(permissionBits(target), 0640u);
    EXPECT_EQ(entryNames(tree.path()), QStringList { QStringLiteral("notes.txt") });
}

TEST(SidecarWrite, ReplaceMovesIntoPlaceWhenThereIsNoTarget)
{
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
    const QString sidecar = SidecarWrite::sidecarPath(target, QStringLiteral("compare-staging"));
    QFile file(sidecar);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("staged");
    file.close();
    EXPECT_THROW(SidecarWrite::replaceWithSidecar(sidecar, target, 0600), AppError);
    EXPECT_FALSE(QFile::exists(sidecar));
    EXPECT_EQ(tree.read(QStringLiteral("target/inside.txt")), "kept");

    // A sidecar that is a link is never followed or given permissions; it goes too.
    const QString victim = tree.writeFile(QStringLiteral("victim"), "private");
    ASSERT_EQ(::chmod(QFile::encodeName(victim).constData(), 0600), 0);
    const QString linkSidecar = SidecarWrite::sidecarPath(tree.path(QStringLiteral("other")), QStringLiteral("hex"));
    ASSERT_TRUE(QFile::link(victim, linkSidecar));
    EXPECT_THROW(SidecarWrite::replaceWithSidecar(linkSidecar, tree.path(QStringLiteral("other")), 0644), AppError);
    EXPECT_EQ(permissionBits(victim), 0600u);
    EXPECT_FALSE(QFileInfo::exists(linkSidecar) || QFileInfo(linkSidecar).isSymLink());
    EXPECT_FALSE(tree.exists(QStringLiteral("other")));
}

TEST(SidecarWrite, PermissionsOfAMissingTargetAreNone)
{
    TempTree tree;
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

    tree.makeLink(QStringLiteral("link.png"), tree.path(QStringLiteral("elsewhere.png")));
    for (const QString &taken : { target, tree.path(QStringLiteral("link.png")) }) {
        try {
            SidecarWrite::createNew(taken, QStringLiteral("new"), "other");
            ADD_FAILURE() << "replaced " << taken.toStdString();
        } catch (const AppError &error) {
            EXPECT_EQ(error.message(), systemErrorText(EEXIST));
        }
    }
    EXPECT_EQ(tree.read(QStringLiteral("image.png")), "contents");
    EXPECT_FALSE(tree.exists(QStringLiteral("elsewhere.png")));
    EXPECT_EQ(entryNames(tree.path()), (QStringList { QStringLiteral("image.png"), QStringLiteral("link.png") }));
}

TEST(SidecarWrite, SidecarNamesOfLongNamesStayWithinTheLimitAndKeepTheirUniquePart)
{
    const QByteArray eAcute = QStringLiteral("é").toUtf8();
    const QByteArray smile = QStringLiteral("😀").toUtf8();
    struct Case {
        const char *what;
        QByteArray name;
        bool validUtf8;
    };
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
        EXPECT_LE(sidecar.size(), 255);
        ASSERT_TRUE(sidecar.startsWith('.'));
        const qsizetype tailStart = sidecar.indexOf(".corvalent-upload-");
        ASSERT_GT(tailStart, 0);
        EXPECT_TRUE(tail.match(QString::fromLatin1(sidecar.mid(tailStart))).hasMatch()) << sidecar.constData();
        const QByteArray kept = sidecar.mid(1, tailStart - 1);
        EXPECT_TRUE(c.name.startsWith(kept));
        // Only what the limit needs is cut, at most a character's worth more.
        EXPECT_GE(kept.size(), qMin<qsizetype>(c.name.size(), 255 - 1 - (sidecar.size() - tailStart) - 3));
        if (c.validUtf8) {
            EXPECT_TRUE(QUtf8StringView(kept).isValidUtf8());
        }
    }
    EXPECT_EQ(SidecarWrite::sidecarName("a", {}, u".download").size(), 1 + 1 + 11 + 36 + 9);
}

TEST(SidecarWrite, FilesWithNamesOfTheFullLengthAreWritten)
{
    TempTree tree;
    const QString longest = QString(127, QChar(0xE9)) + QLatin1Char('z');
    ASSERT_EQ(QFile::encodeName(longest).size(), 255);
    const QString target = tree.path(longest);
    SidecarWrite::createNew(target, QStringLiteral("new"), "new file");
    EXPECT_EQ(tree.read(longest), "new file");
    SidecarWrite::replaceContents(target, QStringLiteral("hex"), "replaced");
    EXPECT_EQ(tree.read(longest), "replaced");
    EXPECT_EQ(entryNames(tree.path()), QStringList { longest });
}
