/*
 * Covers handing a pane's items to other programs: the choice of applications for a file,
 * terminals for local and SFTP folders, and showing items in a file manager. Each test acts on the
 * pane and then reads what reached the other side, from log files written by recorder programs or
 * from a D-Bus object living in the test. Those programs run as separate processes, so a test
 * waits for the record to appear before comparing it. The fixture installs the test applications
 * and lets the first listing finish before a test body runs.
 */
#include "pane/PaneViewModel.h"
#include "platform/FileManagerReveal.h"
#include "platform/Settings.h"
#include "platform/ShellQuote.h"
#include "platform/TerminalLauncher.h"

#include "support/PrivateSessionBus.h"
#include "support/TestApplications.h"
#include "support/TestSupport.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <gtest/gtest.h>

using namespace TestApplications;

namespace {

QStringList idsOf(const QList<DesktopApplication> &applications)
{
    QStringList ids;
    for (const DesktopApplication &application : applications)
        ids.append(application.id);
    return ids;
}

class PaneOpenWithTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplications::install();
        // The first listing has to land here; otherwise showAndSelect() could take its revision
        // change for that of the folder it navigated to, and select too early.
        ASSERT_TRUE(waitUntil([this] { return pane.contentsRevision() > 0; }));
    }

    // Shows `folder` and selects the named items once they are listed.
    void showAndSelect(const QString &folder, const QStringList &names)
    {
        // Read before navigate(), so that the change is noticed however soon the listing lands.
        const qint64 revision = pane.contentsRevision();
        pane.navigate(QUrl::fromLocalFile(folder));
        // A failed ASSERT leaves only this helper; the calling test continues, with nothing
        // selected by it.
        ASSERT_TRUE(waitUntil([&] { return pane.contentsRevision() > revision; }));
        QSet<QUrl> selection;
        for (const QString &name : names)
            selection.insert(QUrl::fromLocalFile(folder + QLatin1Char('/') + name));
        pane.setSelection(selection);
    }

    // A stand-in terminal that records its working folder, then its arguments, at each start.
    QString installTerminal()
    {
        const QString program = tree.path(QStringLiteral("terminal"));
        const QString log = tree.path(QStringLiteral("terminal.log"));
        QFile file(program);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The braces send all output of a start through one append. "$@" keeps every argument
        // whole, one to a line, and the closing marker separates calls, even those without
        // arguments. The marker is passed to printf as data behind a format, because a format that
        // begins with dashes could be read as an option.
        file.write(QStringLiteral("#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; "
                                  "printf '%s\\n' '--end of call--'; } >> '%1'\n")
                       .arg(log)
                       .toUtf8());
        // Closing writes out the buffered text and gives up the write handle; Linux refuses to
        // execute a file that is still open for writing.
        file.close();
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Settings::open().setValue(QLatin1String(TerminalLauncher::settingKey), program);
        return log;
    }

    // Members are destroyed in reverse order, so the pane goes before the tree whose folders it
    // shows.
    TempTree tree;
    PaneViewModel pane;
};

TEST_F(PaneOpenWithTest, RemoteFilesAreAskedAboutByTheirSanitisedExtension)
{
    // The type comes from the text after the last dot, in lower case: archive.tar.gz gives
    // file.gz. Anything but letters and digits in it, as in my-ext or a_b, leaves plain "file",
    // and so does a name whose only dot comes first. Letters need not be Latin. The longest
    // extension accepted has 32 characters; 33 fall back to "file".
    const struct {
        QString name;
        QString typeName;
    } names[] = {
        { QStringLiteral("report.PDF"), QStringLiteral("file.pdf") },
        { QStringLiteral("archive.tar.gz"), QStringLiteral("file.gz") },
        { QStringLiteral("data.my-ext"), QStringLiteral("file") },
        { QStringLiteral("under_score.a_b"), QStringLiteral("file") },
        { QStringLiteral("Makefile"), QStringLiteral("file") },
        { QStringLiteral(".bashrc"), QStringLiteral("file") },
        { QStringLiteral("x.") + QString(33, QLatin1Char('a')), QStringLiteral("file") },
        { QStringLiteral("x.") + QString(32, QLatin1Char('a')),
            QStringLiteral("file.") + QString(32, QLatin1Char('a')) },
        { QStringLiteral("notes.Текст"), QStringLiteral("file.текст") },
    };
    for (const auto &c : names)
        EXPECT_EQ(PaneViewModel::openWithTypeName(c.name), c.typeName) << c.name.toStdString();

    const auto applicationsFor
        = [](const QString &url) { return idsOf(awaitTask(PaneViewModel::openWithApplications(remoteFileItem(url)))); };
    // The machine's own applications may be listed too; ours tell which type was asked about.
    const QStringList ours { pdfReaderID, gzipToolID, editorID, viewerID };
    // Keeps the order of the answer, so the comparisons below check order as well as membership.
    const auto oursAmong = [&](const QStringList &ids) {
        QStringList found;
        for (const QString &id : ids)
            if (ours.contains(id))
                found.append(id);
        return found;
    };
    EXPECT_EQ(oursAmong(applicationsFor(QStringLiteral("sftp://u@h/srv/report.PDF"))), QStringList { pdfReaderID });
    EXPECT_EQ(oursAmong(applicationsFor(QStringLiteral("sftp://u@h/srv/archive.tar.gz"))), QStringList { gzipToolID });
    EXPECT_EQ(oursAmong(applicationsFor(QStringLiteral("sftp://u@h/srv/data.my-ext"))), QStringList());
    // Nothing is written for the question: no placeholder folder in the private temporary base.
    EXPECT_FALSE(QFile::exists(QDir::tempPath() + QStringLiteral("/corvalent-%1/Corvalent-Open-With").arg(::getuid())));

    // A local file is asked about as it is, the default application first.
    const QString notes = tree.writeFile(QStringLiteral("notes.txt"), "hello\n");
    // Only the first two entries are compared, since applications of the machine may follow them.
    EXPECT_EQ(idsOf(awaitTask(PaneViewModel::openWithApplications(FileItem::local(notes)))).mid(0, 2),
        (QStringList { editorID, viewerID }));
    // The viewer is not the default for this file, so a record from it shows that the chosen id
    // was used.
    pane.openWithApplication(FileItem::local(notes), viewerID);
    ASSERT_TRUE(waitUntil([] { return recordedCalls(viewerID).size() == 1; }));
    EXPECT_EQ(recordedCalls(viewerID).first(), QStringList { notes });
}

TEST_F(PaneOpenWithTest, TerminalStartsInTheFirstSelectedFolderOrThePanesFolder)
{
    const QString log = installTerminal();
    tree.makeFolder(QStringLiteral("work/b"));
    tree.makeFolder(QStringLiteral("work/c"));
    tree.writeFile(QStringLiteral("work/a.txt"));
    const QString work = tree.path(QStringLiteral("work"));

    // The names are given out of order on purpose: of the selected items, b is the first folder in
    // the listing, and a.txt cannot be a working folder.
    showAndSelect(work, { QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a.txt") });
    pane.openInTerminal();
    ASSERT_TRUE(waitUntil([&] { return readCalls(log).size() == 1; }));
    EXPECT_EQ(readCalls(log).at(0), QStringList { work + QStringLiteral("/b") }); // listing order; no arguments

    // With only a file selected there is no folder to start in, so the pane's own folder is used.
    pane.setSelection({ QUrl::fromLocalFile(work + QStringLiteral("/a.txt")) });
    pane.openInTerminal();
    ASSERT_TRUE(waitUntil([&] { return readCalls(log).size() == 2; }));
    EXPECT_EQ(readCalls(log).at(1), QStringList { work });
    EXPECT_EQ(pane.errorMessage(), std::nullopt);
}

TEST_F(PaneOpenWithTest, SSHTerminalGetsOneArgumentListAndRefusesUnsafeNames)
{
    const QString log = installTerminal();
    // The shell starts only if the cd before it succeeds. ${SHELL:-/bin/sh} has to arrive
    // unexpanded, because it names the shell on the server and not the one on this machine.
    const QString remoteCommand = QStringLiteral(" && exec ${SHELL:-/bin/sh} -l");
    const struct {
        QString url;
        QString destination;
        QString port;
        QString path;
    } cases[] = {
        { QStringLiteral("sftp://u@h/"), QStringLiteral("u@h"), QStringLiteral("22"), QStringLiteral("/") },
        { QStringLiteral("sftp://u@h"), QStringLiteral("u@h"), QStringLiteral("22"), QStringLiteral(".") },
        { QStringLiteral("sftp://ana@files.example.org:2222/srv/it's here"), QStringLiteral("ana@files.example.org"),
            QStringLiteral("2222"), QStringLiteral("/srv/it's here") },
    };
    for (const auto &c : cases) {
        // The log grows over the whole test, so each round waits for one call more than it found.
        const qsizetype before = readCalls(log).size();
        pane.openSSHInTerminal(QUrl(c.url));
        ASSERT_TRUE(waitUntil([&] { return readCalls(log).size() == before + 1; })) << c.url.toStdString();
        EXPECT_EQ(readCalls(log).last().mid(1),
            (QStringList { QStringLiteral("-e"), QStringLiteral("ssh"), QStringLiteral("-t"), QStringLiteral("-p"),
                c.port, QStringLiteral("--"), c.destination,
                QStringLiteral("cd ") + shellQuote(c.path) + remoteCommand }))
            << c.url.toStdString();
    }

    // A name ssh would take for an option, or one that is no single word, starts nothing.
    QUrl location(QStringLiteral("sftp://h/srv"));
    for (const QString &user : { QString(), QStringLiteral("-oProxyCommand=touch x"), QStringLiteral("a b"),
             QStringLiteral("a\tb"), QStringLiteral("a\u0001b") }) {
        // DecodedMode takes the text literally, so blanks and control characters reach the check
        // as they stand.
        location.setUserName(user, QUrl::DecodedMode);
        // Cleared in each round, or the message of the round before would satisfy the check.
        pane.setErrorMessage(std::nullopt);
        pane.openSSHInTerminal(location);
        EXPECT_EQ(pane.errorMessage(), QStringLiteral("This SFTP location is missing the user name or server."))
            << user.toStdString();
    }
    // A leading "-" alone, with no blank that the other rule would refuse, is enough.
    const struct {
        const char *user;
        const char *host;
    } options[] = {
        { "-oProxyCommand=x", "h" },
        { "-l", "h" },
        { "u", "-h" },
    };
    for (const auto &c : options) {
        QUrl optionLike(QStringLiteral("sftp://h/srv"));
        optionLike.setUserName(QString::fromLatin1(c.user), QUrl::DecodedMode);
        optionLike.setHost(QString::fromLatin1(c.host), QUrl::DecodedMode);
        // QUrl itself leaves out a host beginning with "-"; the user name it keeps.
        ASSERT_EQ(optionLike.userName(), QString::fromLatin1(c.user));
        pane.setErrorMessage(std::nullopt);
        pane.openSSHInTerminal(optionLike);
        EXPECT_EQ(pane.errorMessage(), QStringLiteral("This SFTP location is missing the user name or server."))
            << c.user << "@" << c.host;
    }
    // Still three calls, one for each accepted location: the refused ones added nothing to the
    // log. The cast matches the signed type of size().
    EXPECT_EQ(readCalls(log).size(), qsizetype(std::size(cases)));

    // No terminal program at all.
    Settings::open().setValue(QLatin1String(TerminalLauncher::settingKey), tree.path(QStringLiteral("missing")));
    // Removes the SFTP message left by the last refusal; the wait below would otherwise end at
    // once on the old text.
    pane.setErrorMessage(std::nullopt);
    pane.openInTerminal();
    ASSERT_TRUE(waitUntil([&] { return pane.errorMessage().has_value(); }));
    EXPECT_EQ(*pane.errorMessage(),
        QStringLiteral("Cannot open Terminal: No terminal program %1 was found.")
            .arg(tree.path(QStringLiteral("missing"))));
}

TEST(ShellQuoteTest, TheShellReadsBackEveryWord)
{
    // The words cover what quoting can break: nothing at all, single quotes alone and inside a
    // word, a line break, and the substitutions, backslash and double quotes a shell would act on.
    for (const QString &word : { QString(), QStringLiteral("plain"), QStringLiteral("it's"), QStringLiteral("''"),
             QStringLiteral("a b\nc"), QStringLiteral("$(touch x) `y` ${z} \\ \"q\"") }) {
        QProcess shell;
        // The quoted word is pasted into a command line, as a caller would do it. printf %s adds
        // no newline, so the output must equal the word exactly.
        shell.start(
            QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("printf %s ") + shellQuote(word) });
        ASSERT_TRUE(shell.waitForFinished());
        EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()), word);
    }
    // The loop cannot show this: printf %s prints nothing both for an empty argument and for a
    // missing one. Without the two quotes an empty word would vanish from the command line.
    EXPECT_EQ(shellQuote(QString()), QStringLiteral("''"));
}

// The other end of org.freedesktop.FileManager1: a second connection to the test's bus.
class FileManagerService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // One list for both methods, with the method name beside the URIs, so that a test sees which
    // was called and in what order.
    QList<QPair<QString, QStringList>> calls;
    QStringList startupIds;

public Q_SLOTS:
    // Callers reach this slot through the interface name in Q_CLASSINFO. The parameter types form
    // the D-Bus signature, a string list and a string, and must stay as they are for calls to
    // match.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        calls.append({ QStringLiteral("ShowItems"), uris });
        startupIds.append(startupId);
    }
    void ShowFolders(const QStringList &uris, const QString &startupId)
    {
        calls.append({ QStringLiteral("ShowFolders"), uris });
        startupIds.append(startupId);
    }
};

TEST_F(PaneOpenWithTest, ShowInFileManagerAsksTheServiceThenTheFolderApplicationThenAPane)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    // The bus is set for the whole program and not for one pane, so it is put back at the end of
    // the test.
    FileManagerReveal::setBus(QDBusConnection::connectToBus(bus.address(), QStringLiteral("product")));
    // A different connection name makes Qt open a second connection instead of returning the
    // first, so the service talks to the product over the bus like a foreign program.
    QDBusConnection serviceBus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("file-manager"));
    FileManagerService service;
    // Exports the object only. The well-known name is claimed further down, so for the first
    // reveal nobody on the bus answers to it.
    ASSERT_TRUE(serviceBus.registerObject(
        QStringLiteral("/org/freedesktop/FileManager1"), &service, QDBusConnection::ExportAllSlots));

    tree.writeFile(QStringLiteral("work/b.txt"));
    tree.writeFile(QStringLiteral("work/a.txt"));
    const QString work = tree.path(QStringLiteral("work"));
    showAndSelect(work, { QStringLiteral("b.txt"), QStringLiteral("a.txt") });

    // Without a provider on the bus: the default application for folders gets the folder.
    pane.revealInFinder();
    ASSERT_TRUE(waitUntil([] { return recordedCalls(folderBrowserID).size() == 1; }));
    EXPECT_EQ(recordedCalls(folderBrowserID).first(), QStringList { work });

    // From here on the name has an owner, and the service is preferred to the folder application.
    ASSERT_TRUE(serviceBus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    pane.revealInFinder();
    ASSERT_TRUE(waitUntil([&] { return service.calls.size() == 1; }));
    EXPECT_EQ(service.calls.first().first, QStringLiteral("ShowItems"));
    // The selection is an unordered set, built here from b then a; the URIs must arrive in listing
    // order.
    EXPECT_EQ(service.calls.first().second,
        (QStringList { QUrl::fromLocalFile(work + QStringLiteral("/a.txt")).toString(),
            QUrl::fromLocalFile(work + QStringLiteral("/b.txt")).toString() }));
    // With nothing selected, the pane's folder itself is shown, through the other method.
    pane.setSelection({});
    pane.revealInFinder();
    ASSERT_TRUE(waitUntil([&] { return service.calls.size() == 2; }));
    EXPECT_EQ(service.calls.last(),
        qMakePair(QStringLiteral("ShowFolders"), QStringList { QUrl::fromLocalFile(work).toString() }));
    // Offscreen there is no window system, so no startup id (reveal-startup-id-test checks X11's).
    EXPECT_EQ(service.startupIds, QStringList({ QString(), QString() }));

    // Neither a service nor a folder application other than this program: another pane goes to
    // the folder and selects the items.
    serviceBus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    // Drops the eight characters of ".desktop", since Qt wants the name without the suffix. The
    // folder application now counts as this program, so handing it the folder is no longer a way
    // out.
    QGuiApplication::setDesktopFileName(folderBrowserID.chopped(8));
    PaneViewModel other;
    // The first listing of the new pane must be over before it is sent elsewhere.
    ASSERT_TRUE(waitUntil([&] { return other.contentsRevision() > 0; }));
    pane.setSelection({ QUrl::fromLocalFile(work + QStringLiteral("/b.txt")) });
    pane.revealInFinder(&other);
    ASSERT_TRUE(waitUntil([&] { return other.selection().size() == 1; }));
    EXPECT_EQ(other.currentURL(), QUrl::fromLocalFile(work));
    EXPECT_EQ(itemNames(other.selectedItems()), QStringList { QStringLiteral("b.txt") });
    // Both counts are those from before, so neither earlier route was taken on the way to the
    // other pane.
    EXPECT_EQ(recordedCalls(folderBrowserID).size(), 1);
    EXPECT_EQ(service.calls.size(), 2);

    pane.navigate(QUrl(QStringLiteral("sftp://u@h/srv")));
    // A remote folder is refused at once, before any of the three routes is tried.
    pane.revealInFinder();
    EXPECT_EQ(pane.errorMessage(),
        QStringLiteral("SFTP locations are available inside Corvalent, not in other file managers."));
    // The private bus object goes out of scope here, and later tests must not be left with a
    // connection to it.
    FileManagerReveal::setBus(QDBusConnection::sessionBus());
}

} // namespace

#include "PaneOpenWithTest.moc"
