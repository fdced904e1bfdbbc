/*
 * Exercises the operations that create, rename and fetch items, mostly against real folders in a
 * TempTree and a local HTTP server. Two rules recur: a name that is already taken is never
 * overwritten, and a failed operation leaves no sidecar or temporary folder behind. Names for
 * pasted downloads pass from the server's header or the address through a filter that keeps them
 * to one path component of bounded length. Rename tests feed the pairs recorded by one batch into
 * its undo and redo. Some tests change process-wide defaults such as the locale, which later code
 * in the same process would see.
 */
#include "core/RecoveryManager.h"
#include "locations/LocalLocationBackend.h"
#include "operations/BatchRename.h"
#include "operations/ItemRename.h"
#include "operations/NewItems.h"
#include "operations/PasteFiles.h"
#include "operations/WebDownload.h"
#include "pane/PaneRename.h"
#include "pane/PaneTimeLimits.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/FileAccess.h"
#include "platform/PathNames.h"

#include "support/LocalHTTPServer.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

QUrl url(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

// The folder that holds one subfolder for each paste request. The path is spelled out here, so the
// tests notice if the application starts to put them elsewhere.
QString pasteFolderBase()
{
    return AppPaths::privateTempBaseLocation() + QStringLiteral("/Corvalent-Paste");
}

} // namespace

TEST(PasteNames, PastedImageNameIgnoresTheInterfaceLanguage)
{
    // The default locale is shared by the whole process, so it is set back at the end. The name
    // must keep the same digits, order and separators under any default.
    QLocale::setDefault(QLocale(QLocale::Malay, QLocale::Malaysia));
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5));
    EXPECT_EQ(pastedImageName(when), QStringLiteral("Pasted Image 2026-01-02 at 03.04.05.png"));
    QLocale::setDefault(QLocale::c());
}

TEST(PasteNames, DownloadNamesAreSingleComponentsOfBoundedLength)
{
    const QString long300 = QString(300, QLatin1Char('x'));
    const QString wide = QString(100, QChar(0x00E9)); // 200 UTF-8 bytes: kept
    const QString wider = QString(130, QChar(0x00E9)); // 260 UTF-8 bytes: cut
    const QString cjk = QString(100, QChar(0x65E5)); // 300 UTF-8 bytes in 100 characters
    QString faces; // 70 four-byte characters, 280 UTF-8 bytes
    for (int i = 0; i < 70; ++i)
        faces += QString::fromUtf8("\xF0\x9F\x98\x80");
    // The limit is 255 bytes of UTF-8, not 255 characters, and a cut falls between whole
    // characters. At three bytes each, 85 of the cjk characters make exactly 255; behind an "x"
    // only 84 fit, as 1 + 85 * 3 is 256. Each face is two QChars and four bytes, so 63 of them are
    // 126 QChars and 252 bytes. A name with a slash or a NUL is replaced as a whole, not trimmed
    // to its last part.
    const struct {
        QString name;
        QString expected;
    } cases[] = {
        { QStringLiteral("  report.pdf \n"), QStringLiteral("report.pdf") }, { QString(), QStringLiteral("Download") },
        { QStringLiteral(" "), QStringLiteral("Download") }, { QStringLiteral("."), QStringLiteral("Download") },
        { QStringLiteral(".."), QStringLiteral("Download") },
        { QStringLiteral("../../etc/passwd"), QStringLiteral("Download") },
        { QStringLiteral("a/"), QStringLiteral("Download") },
        { QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), QStringLiteral("Download") },
        { long300, long300.left(255) }, { wide, wide },
        { wider, wider.left(127) }, // 254 bytes: a 128th character would be cut in half
        { cjk, cjk.left(85) }, // 255 bytes
        { faces, faces.left(2 * 63) }, // 252 bytes, no half surrogate pair
        { QStringLiteral("x") + cjk, QStringLiteral("x") + cjk.left(84) }, // 253 bytes
    };
    for (const auto &c : cases) {
        const QString name = downloadFileName(c.name, QStringLiteral("Download"));
        EXPECT_EQ(name, c.expected) << c.name.toStdString();
        EXPECT_LE(name.toUtf8().size(), 255);
    }

    // The cut name is one a real file system takes.
    TempTree tree;
    for (const auto &c : cases) {
        const QString name = downloadFileName(c.name, QStringLiteral("Download"));
        // Several rows end up as "Download"; opening that file again for writing is fine here.
        EXPECT_TRUE(QFile(tree.path(name)).open(QIODevice::WriteOnly)) << name.toStdString();
    }
}

TEST(PasteNames, ContentDispositionSuggestions)
{
    // The encoded filename* wins over the plain filename, and its %C3%A9 decodes to "é". An empty
    // quoted name is still a suggestion, so it gives an empty string, while a header that names no
    // file gives nullopt. downloadFileName turns the empty string into its fallback.
    const struct {
        const char *header;
        std::optional<QString> expected;
    } cases[] = {
        { "attachment; filename=\"a b.txt\"", QStringLiteral("a b.txt") },
        { "attachment; filename=plain.bin", QStringLiteral("plain.bin") },
        { "attachment; filename=\"x.txt\"; filename*=UTF-8''caf%C3%A9.txt", QString::fromUtf8("café.txt") },
        { "attachment; filename=\"q\\\"uote.txt\"", QStringLiteral("q\"uote.txt") },
        { "attachment; filename=\"\"", QString() },
        { "inline", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(suggestedFileName(c.header), c.expected) << c.header;
}

TEST(PasteFiles, TemporaryFoldersArePrivateAndGoAway)
{
    const QString folder = makeTemporaryPasteFolder();
    const QUrl file = url(PathNames::child(folder, QStringLiteral("download.bin")));
    EXPECT_EQ(PathNames::parent(folder), pasteFolderBase());
    EXPECT_EQ(permissionBits(folder), 0700u);
    QFile written(file.toLocalFile());
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.close();

    // The argument is the file, but what goes is the folder around it. That is why the second half
    // matters: removing the parent of moved.png unchecked would delete the whole test tree.
    removeTemporaryPasteFolder(file);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(pasteFolderBase())) << "the shared folder stays";

    // Cleanup never touches a folder that is not one of its own request folders.
    TempTree tree;
    tree.writeFile(QStringLiteral("moved.png"), "kept");
    removeTemporaryPasteFolder(url(tree.path(QStringLiteral("moved.png"))));
    EXPECT_EQ(tree.read(QStringLiteral("moved.png")), "kept");
}

TEST(NewItems, CreationNeverReplacesAndRedoSaysWhy)
{
    TempTree tree;
    const QUrl file = url(tree.path(QStringLiteral("New File.txt")));
    createFile(file, "first");
    EXPECT_EQ(tree.read(QStringLiteral("New File.txt")), "first");
    EXPECT_EQ(entryNames(tree.path()), QStringList { QStringLiteral("New File.txt") }) << "no sidecar is left";

    // Someone else's file, or a dangling link, now has the name: the redo leaves it alone.
    tree.writeFile(QStringLiteral("taken.txt"), "theirs");
    tree.makeLink(QStringLiteral("dangling.txt"), tree.path(QStringLiteral("missing")));
    EXPECT_THROW(createFile(file, "second"), AppError);
    EXPECT_EQ(tree.read(QStringLiteral("New File.txt")), "first");
    // Where createFile throws, recreateFile returns its failures as lines to show, each starting
    // with the item's name. An empty list means success.
    const QStringList lines = recreateFile(url(tree.path(QStringLiteral("taken.txt"))), "mine");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("taken.txt: "))) << lines.first().toStdString();
    EXPECT_EQ(tree.read(QStringLiteral("taken.txt")), "theirs");
    // The link leads to nothing, so a check that follows links would find the name free, and
    // writing through the link would create "missing".
    EXPECT_EQ(recreateFile(url(tree.path(QStringLiteral("dangling.txt"))), "mine").size(), 1);
    EXPECT_FALSE(tree.exists(QStringLiteral("missing")));
    // The three entries are New File.txt, taken.txt and the link.
    EXPECT_EQ(entryNames(tree.path()).size(), 3) << "no sidecar is left after a refusal";

    // The first call creates the folder, the second finds its name taken, and the third fails
    // because the parent "gone" is missing and is not made on the way.
    EXPECT_TRUE(recreateFolder(url(tree.path(QStringLiteral("Folder")))).isEmpty());
    EXPECT_EQ(recreateFolder(url(tree.path(QStringLiteral("Folder")))).size(), 1);
    EXPECT_EQ(recreateFolder(url(tree.path(QStringLiteral("gone/Folder")))).size(), 1);
}

TEST(BatchRename, SwapTakesNumberedNamesAndUndoRunsInReverse)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("a"), "A");
    tree.writeFile(QStringLiteral("b"), "B");
    // Entries are renamed one after the other, not as a true swap. "b" is still taken when "a"
    // wants it, so "a" becomes "b 2"; by then "a" is free and "b" gets the name it asked for.
    const RenamePlan plan { { url(tree.path(QStringLiteral("a"))), QStringLiteral("b") },
        { url(tree.path(QStringLiteral("b"))), QStringLiteral("a") } };
    const BatchRenameResult result = awaitTask(renameEach(std::make_shared<LocalLocationBackend>(), plan));
    EXPECT_TRUE(result.errorLines.isEmpty());
    EXPECT_EQ(tree.read(QStringLiteral("b 2")), "A");
    EXPECT_EQ(tree.read(QStringLiteral("a")), "B");
    EXPECT_EQ(entryNames(tree.path()), (QStringList { QStringLiteral("a"), QStringLiteral("b 2") }));

    // Forwards, "b 2" → "a" would be refused: only the reverse order restores both.
    OperationRecovery &journal = RecoveryManager::shared().operations();
    const auto record = std::make_shared<RenameRecord>(result.pairs);
    // The undo first moves "a" back to "b", which frees "a" for "b 2". The same record serves both
    // directions: true undoes, and false further down renames again to the names first reached,
    // including "b 2".
    EXPECT_TRUE(awaitTask(renameUndoAction(journal, record, true, {})()));
    EXPECT_EQ(tree.read(QStringLiteral("a")), "A");
    EXPECT_EQ(tree.read(QStringLiteral("b")), "B");
    EXPECT_EQ(entryNames(tree.path()).size(), 2);
    EXPECT_TRUE(awaitTask(renameUndoAction(journal, record, false, {})()));
    EXPECT_EQ(tree.read(QStringLiteral("b 2")), "A");
    EXPECT_EQ(tree.read(QStringLiteral("a")), "B");
}

TEST(BatchRename, EntriesAreSkippedRefusedOrNumbered)
{
    TempTree tree;
    // Each file contains its own name, so reading a target shows which source ended up there.
    for (const char *name : { "same", "dot", "slash", "empty", "ontaken", "onlink", "gone-source" })
        tree.writeFile(QString::fromLatin1(name), name);
    tree.writeFile(QStringLiteral("taken"), "taken");
    // A link that leads to nothing still occupies its name, so "onlink" has to become "link 2".
    tree.makeLink(QStringLiteral("link"), tree.path(QStringLiteral("nowhere")));
    QFile::remove(tree.path(QStringLiteral("gone-source")));
    const auto entry = [&](const char *name, const QString &newName) {
        return RenamePlanEntry { url(tree.path(QString::fromLatin1(name))), newName };
    };
    const BatchRenameResult result = awaitTask(renameEach(std::make_shared<LocalLocationBackend>(),
        { entry("same", QStringLiteral("same")), entry("dot", QStringLiteral(".")),
            entry("slash", QStringLiteral("x/y")), entry("empty", QString()), entry("ontaken", QStringLiteral("taken")),
            entry("onlink", QStringLiteral("link")), entry("gone-source", QStringLiteral("new")) }));
    // Seven entries go in: four fail, two are renamed, and "same" appears in neither list because
    // its name does not change. The three invalid names come before the good ones, so an error
    // must not end the batch.
    ASSERT_EQ(result.errorLines.size(), 4);
    EXPECT_EQ(result.errorLines[0], QStringLiteral("dot: invalid file name"));
    EXPECT_EQ(result.errorLines[1], QStringLiteral("slash: invalid file name"));
    EXPECT_EQ(result.errorLines[2], QStringLiteral("empty: invalid file name"));
    EXPECT_TRUE(result.errorLines[3].startsWith(QStringLiteral("gone-source: ")));
    ASSERT_EQ(result.pairs.size(), 2);
    EXPECT_EQ(tree.read(QStringLiteral("taken 2")), "ontaken");
    EXPECT_EQ(tree.read(QStringLiteral("link 2")), "onlink");
    EXPECT_EQ(tree.read(QStringLiteral("taken")), "taken");
    EXPECT_EQ(tree.read(QStringLiteral("same")), "same");
}

// Gives each test a network manager of its own and two ways to run a download to its end: one
// returns the file, the other the error text.
class WebDownloadTest : public ::testing::Test {
protected:
    QNetworkAccessManager network;

    QUrl download(const QUrl &address, std::chrono::milliseconds idleLimit = 10s)
    {
        return awaitTask(downloadToPasteFolder(network, address, idleLimit));
    }
    // Turns the expected exception into its message, so a test can compare text. A download that
    // succeeds gives a marker string, which then shows up in the failed comparison.
    QString failure(const QUrl &address, std::chrono::milliseconds idleLimit = 10s)
    {
        try {
            download(address, idleLimit);
        } catch (const AppError &error) {
            return error.message();
        }
        return QStringLiteral("(no failure)");
    }
};

TEST_F(WebDownloadTest, NamesComeFromTheServerOrTheAddressAndNeverLeaveTheFolder)
{
    LocalHTTPServer server;
    const QByteArray body(300'000, 'z');
    server.setResponse(QStringLiteral("/files/a.bin"), { "200 OK", {}, body, false });
    server.setResponse(QStringLiteral("/evil"),
        { "200 OK", { { "Content-Disposition", "attachment; filename=\"../../escaped.txt\"" } }, "evil", false });
    server.setResponse(QStringLiteral("/named"),
        { "200 OK", { { "Content-Disposition", "attachment; filename=\"Report 1.pdf\"" } }, "pdf", false });
    server.setResponse(QStringLiteral("/"), { "200 OK", {}, "index", false });

    const QUrl file = download(server.url(QStringLiteral("/files/a.bin")));
    EXPECT_EQ(PathNames::lastComponent(file.path()), QStringLiteral("a.bin"));
    // The file sits two levels below the shared base, inside the folder made for its own request.
    EXPECT_EQ(PathNames::parent(PathNames::parent(file.toLocalFile())), pasteFolderBase());
    QFile downloaded(file.toLocalFile());
    ASSERT_TRUE(downloaded.open(QIODevice::ReadOnly));
    EXPECT_EQ(downloaded.readAll(), body);
    EXPECT_EQ(permissionBits(file.toLocalFile()), FileAccess::userFileMode());
    // The finished file is alone in its folder, so no partial download is left beside it.
    EXPECT_EQ(entryNames(PathNames::parent(file.toLocalFile())), QStringList { QStringLiteral("a.bin") });

    // The suggested name contains slashes, so it is dropped whole and the fallback is used, not
    // its last part "escaped.txt".
    const QUrl evil = download(server.url(QStringLiteral("/evil")));
    EXPECT_EQ(PathNames::lastComponent(evil.path()), QStringLiteral("Download"));
    EXPECT_FALSE(QFileInfo::exists(pasteFolderBase() + QStringLiteral("/escaped.txt")));
    EXPECT_EQ(PathNames::lastComponent(download(server.url(QStringLiteral("/named"))).path()),
        QStringLiteral("Report 1.pdf"));
    // The address ends in a slash and the server suggests nothing, so no name can be taken from
    // either.
    EXPECT_EQ(PathNames::lastComponent(download(server.url(QStringLiteral("/"))).path()), QStringLiteral("Download"));
}

TEST_F(WebDownloadTest, FailuresLeaveNoFolderBehind)
{
    LocalHTTPServer server;
    server.setResponse(QStringLiteral("/stall"), { "200 OK", {}, {}, true });
    // Successful downloads in other tests may have left folders here, so the listing is compared
    // with this snapshot and not with an empty one.
    const QStringList before = entryNames(pasteFolderBase());
    // No response is set for this path, and the server's reason has to reach the error message.
    const QString missing = failure(server.url(QStringLiteral("/missing")));
    EXPECT_TRUE(missing.contains(QStringLiteral("Not Found"))) << missing.toStdString();
    EXPECT_EQ(failure(server.url(QStringLiteral("/stall")), 200ms), QStringLiteral("The server stopped sending data."));
    EXPECT_EQ(entryNames(pasteFolderBase()), before);
}

TEST_F(WebDownloadTest, HttpsNeedsATrustedCertificate)
{
    LocalHTTPServer server(true);
    server.setResponse(QStringLiteral("/a.bin"), { "200 OK", {}, "secret", false });
    EXPECT_EQ(PathNames::lastComponent(download(server.url(QStringLiteral("/a.bin"))).path()), QStringLiteral("a.bin"));

    // The same server without the test's authority in the trust store is refused.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // The default configuration applies to the whole process. With only the system's authorities
    // in it, the server's certificate can no longer be verified.
    configuration.setCaCertificates(QSslConfiguration::systemCaCertificates());
    QSslConfiguration::setDefaultConfiguration(configuration);
    // A new manager has no open connection from the download above to reuse, so it must make a new
    // handshake and check the certificate again.
    QNetworkAccessManager fresh;
    try {
        awaitTask(downloadToPasteFolder(fresh, server.url(QStringLiteral("/a.bin")), 10s));
        ADD_FAILURE() << "an untrusted certificate was accepted";
    } catch (const AppError &) {
    }
}

TEST_F(WebDownloadTest, StalledServerFailsAfterTheRealIdleLimit)
{
    LocalHTTPServer server;
    server.setResponse(QStringLiteral("/stall"), { "200 OK", {}, {}, true });
    QElapsedTimer clock;
    clock.start();
    // This passes the limit the application itself uses in place of the fixture's 10 seconds, so
    // the test takes about that long to run.
    EXPECT_EQ(failure(server.url(QStringLiteral("/stall")), PaneTimeLimits::pasteDownloadIdleLimit),
        QStringLiteral("The server stopped sending data."));
    // Qt runs the transfer timeout on a coarse timer, which may fire up to 5% early.
    EXPECT_GE(clock.elapsed(), PaneTimeLimits::pasteDownloadIdleLimit.count() * 94 / 100);
}
