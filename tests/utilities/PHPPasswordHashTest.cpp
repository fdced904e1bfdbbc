#include "utilities/PHPPasswordHash.h"
#include "remote/RemoteTestSupport.h"
#include "utilities/PHPPasswordHashModel.h"

#include <QProcess>

namespace {

// Whether the real php says `hash` is the hash of `password`.
bool phpVerifies(const QString &password, const QString &hash)
{
    // The environment is built from nothing and holds two variables. The password crosses as
    // base64, so quotes, spaces and non-ASCII characters arrive unchanged.
    QProcess php;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("P"), QString::fromLatin1(password.toUtf8().toBase64()));
    environment.insert(QStringLiteral("H"), hash);
    php.setProcessEnvironment(environment);
    php.start(QStringLiteral("/usr/bin/php"),
        { QStringLiteral("-r"),
            QStringLiteral("var_dump(password_verify(base64_decode(getenv('P')), getenv('H')));") });
    php.waitForFinished();
    // The whole output must be this one line, so a php that does not start, or that prints a
    // warning as well, counts as not verified.
    return php.readAllStandardOutput().trimmed() == "bool(true)";
}

// Quotes, a dollar sign, a backslash, spaces and multi-byte characters: each would be altered
// somewhere if the password were pasted into a shell or PHP string.
const QString awkwardPassword = QStringLiteral("it's \"quoted\" $HOME \\ back slash kata laluan é中");

// A php stand-in at `path` that records its arguments, environment and standard input in
// `record` and prints `output` (to standard output; `errors` to standard error), ending with
// `status`.
void writeStandIn(
    const QString &path, const QString &record, const QString &output, const QString &errors = {}, int status = 0)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\n{ printf 'args:'; printf ' [%s]' \"$@\"; echo; env; printf 'stdin:'; cat; "
                                "echo; } > '%1'\nprintf '%s' '%2'\nprintf '%s' '%3' >&2\nexit %4\n")
                     .arg(record, output, errors)
                     .arg(status)
                     .toUtf8());
    // Closed before it is run: this flushes the text, and Linux refuses to execute a file that is
    // still open for writing.
    script.close();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Turns the outcome into text that can be compared: the message of the AppError, or an empty
// string when a hash was generated.
QString localFailure(const QString &password, const QStringList &paths)
{
    try {
        PHPPasswordHash::generateLocally(password, paths);
        return {};
    } catch (const AppError &error) {
        return error.message();
    }
}

// Has the form of a bcrypt hash, 60 characters: 7 of prefix, 22 of salt and 31 of digest. The
// tests compare it as text and never verify a password against it.
const QString bcryptLike = QStringLiteral("$2y$10$abcdefghijklmnopqrstuu5xl0Pq1R0M8a9ZkQb0H2zU9xK1n5y2W");

} // namespace

TEST(PHPPasswordHash, LocalPHPHashesAnAwkwardPasswordThatPHPVerifies)
{
    ASSERT_TRUE(QFileInfo(QStringLiteral("/usr/bin/php")).isExecutable()) << "php-cli is a test dependency";
    // The password of three spaces would fail here if anything on the way trimmed its input.
    for (const QString &password : { awkwardPassword, QStringLiteral("   "), QStringLiteral("x") }) {
        const QString hash = PHPPasswordHash::generateLocally(password);
        EXPECT_TRUE(hash.startsWith(QLatin1Char('$'))) << hash.toStdString();
        EXPECT_TRUE(phpVerifies(password, hash)) << password.toStdString();
        // Shows that the check can say no. The longest password is 50 bytes, within the 72 that
        // bcrypt takes into account, so the added character does change the result.
        EXPECT_FALSE(phpVerifies(password + QLatin1Char('!'), hash));
    }
}

TEST(PHPPasswordHash, ThePasswordReachesPHPOnlyOnStandardInputAndTheFirstPHPFound)
{
    TempTree tree;
    const QString first = tree.path(QStringLiteral("first/php"));
    const QString second = tree.path(QStringLiteral("second/php"));
    writeStandIn(first, tree.path(QStringLiteral("first.log")), bcryptLike);
    writeStandIn(second, tree.path(QStringLiteral("second.log")), bcryptLike);
    // The first path has no file and must be skipped, the second must be used, and the third must
    // not be run, which the absence of its log proves.
    const QStringList paths = { tree.path(QStringLiteral("missing/php")), first, second };

    EXPECT_EQ(PHPPasswordHash::generateLocally(awkwardPassword, paths), bcryptLike);
    EXPECT_FALSE(tree.exists(QStringLiteral("second.log")));
    const QString record = QString::fromUtf8(tree.read(QStringLiteral("first.log")));
    const QString base64 = QString::fromLatin1(awkwardPassword.toUtf8().toBase64());
    // The record writes "stdin:" directly before the input, so finding the two together shows by
    // which channel the password came.
    const QString stdinLine = QStringLiteral("stdin:") + base64;
    EXPECT_TRUE(record.contains(stdinLine)) << record.toStdString();
    // The record also holds the arguments and the environment. One occurrence in total, already
    // located on standard input, therefore rules out both.
    EXPECT_EQ(record.count(base64), 1) << "in no argument and no variable: " << record.toStdString();
    // The line breaks on both sides make this match a whole variable, so a longer PATH would not
    // pass.
    EXPECT_TRUE(record.contains(QStringLiteral("\nPATH=/usr/local/bin:/usr/bin:/bin\n")));
    EXPECT_FALSE(record.contains(QStringLiteral("HOME="))) << "nothing of the application's environment";
}

TEST(PHPPasswordHash, LocalOutputsThatAreNotAHashFail)
{
    TempTree tree;
    const QString php = tree.path(QStringLiteral("bin/php"));
    const QString log = tree.path(QStringLiteral("log"));
    struct Case {
        QString output, errors;
        int status;
        QString failure;
    };
    const QString generic = QStringLiteral("PHP could not generate a password hash.");
    // In turn: a warning in front of a hash spoils the output as a whole; text on standard error,
    // trimmed, becomes the message; exit status 255 rejects even a well-formed hash; and no output
    // at all is a failure too.
    for (const Case &c : {
             Case { QStringLiteral("Warning: deprecated\n") + bcryptLike, {}, 0, generic },
             Case { QStringLiteral("Warning: $x is odd"), QStringLiteral("  PHP Fatal error: no\n"), 0,
                 QStringLiteral("PHP Fatal error: no") },
             Case { bcryptLike, {}, 255, generic },
             Case { {}, {}, 0, generic },
         }) {
        writeStandIn(php, log, c.output, c.errors, c.status);
        EXPECT_EQ(localFailure(QStringLiteral("pw"), { php }), c.failure) << c.output.toStdString();
    }
    EXPECT_EQ(localFailure(QStringLiteral("pw"), { tree.path(QStringLiteral("none/php")) }),
        QStringLiteral("PHP is not installed on this computer. Connect to your SFTP server, open a remote folder, "
                       "then use this tool to generate the hash on the server."));
}

TEST(PHPPasswordHash, RemoteOutputTakesOnlyAWholeHashLine)
{
    using PHPPasswordHash::hashOfRemoteOutput;
    // A remote shell may print notices and greetings around the hash, so lines are judged one by
    // one, whereas local output must be nothing but the hash.
    EXPECT_EQ(hashOfRemoteOutput(QStringLiteral("Notice: $x undefined\n") + bcryptLike + QStringLiteral("\nbye\n")),
        bcryptLike);
    // A hash prefix in the middle of a line does not count, and neither does a line that merely
    // starts with a dollar sign, such as "$HOME" below.
    EXPECT_EQ(hashOfRemoteOutput(QStringLiteral("Warning: $2y$10$abc is not a hash here\n")), std::nullopt);
    EXPECT_EQ(hashOfRemoteOutput(QStringLiteral("$argon2id$v=19$m=65536,t=4,p=1$c2FsdA$aGFzaA\n")),
        QStringLiteral("$argon2id$v=19$m=65536,t=4,p=1$c2FsdA$aGFzaA"));
    EXPECT_EQ(hashOfRemoteOutput({}), std::nullopt);
    EXPECT_EQ(hashOfRemoteOutput(QStringLiteral("$HOME\n")), std::nullopt);
}

TEST(PHPPasswordHash, CommandsAndMessages)
{
    using namespace PHPPasswordHash;
    EXPECT_EQ(templateCommand().size(), 77);
    EXPECT_EQ(commandText({}), templateCommand());
    // The quote in the password would end the shell's single-quoted argument. As base64, "pa'ss"
    // becomes "cGEnc3M=", which holds no character special to either quoting.
    EXPECT_EQ(commandText(QStringLiteral("pa'ss")),
        QStringLiteral("php -r 'echo password_hash(base64_decode(\"cGEnc3M=\"), PASSWORD_DEFAULT), PHP_EOL;'"));
    EXPECT_EQ(commandText(QStringLiteral("pa'ss"), true),
        QStringLiteral("php -r 'echo password_hash(base64_decode(\"••••••••\"), PASSWORD_DEFAULT), PHP_EOL;'"));
    // The script takes no password as a parameter, and the encoded one from above must not turn up
    // in it.
    EXPECT_FALSE(remoteScript().contains(QStringLiteral("cGEnc3M")));

    // The folder's URL decides first. An SFTP folder uses its server whether or not there is a
    // local php, and a URL without a host gets a general wording in place of the name. For a local
    // folder the flag alone chooses the message.
    EXPECT_EQ(availabilityMessage(QUrl(QStringLiteral("sftp://u@example.org/srv")), false),
        QStringLiteral("PHP is not installed on this computer. Generate PHP Hash will run securely on the connected "
                       "SFTP server (example.org)."));
    EXPECT_EQ(availabilityMessage(QUrl(QStringLiteral("SFTP:///srv")), true),
        QStringLiteral("A connected SFTP server is open (the connected SFTP server). Generate PHP Hash uses this "
                       "server, so PHP is not required on this computer."));
    EXPECT_EQ(availabilityMessage(QUrl::fromLocalFile(QStringLiteral("/tmp")), true),
        QStringLiteral("PHP is available on this computer. The hash will be generated locally."));
    EXPECT_EQ(availabilityMessage(QUrl::fromLocalFile(QStringLiteral("/tmp")), false),
        QStringLiteral("PHP is not installed on this computer. Connect to your SFTP server, open a remote folder, "
                       "then open this tool again to generate the hash on the server."));
}

TEST(PHPPasswordHashModel, MatchingGeneratesLocallyAndForgetsThePasswords)
{
    TempTree tree;
    SFTPConnectionActivity activity;
    SFTPConnectionManager connections(&activity);
    // A local folder and a list of paths without a php leave nowhere to run. Matching passwords
    // are then not enough to allow generating.
    PHPPasswordHashModel withoutPHP(
        QUrl::fromLocalFile(tree.path()), connections, { tree.path(QStringLiteral("none/php")) });
    withoutPHP.setPassword(QStringLiteral("secret"));
    withoutPHP.setConfirmation(QStringLiteral("secret"));
    EXPECT_TRUE(withoutPHP.passwordsMatch());
    EXPECT_FALSE(withoutPHP.canGenerate()) << "no local php and no server";

    PHPPasswordHashModel model(QUrl::fromLocalFile(tree.path()), connections, PHPPasswordHash::localPHPPaths());
    // An "e" followed by a combining accent here and the single character "é" in the confirmation:
    // different code points, the same text. Two keyboards or input methods can produce either
    // form.
    model.setPassword(QStringLiteral("e\u0301"));
    EXPECT_FALSE(model.canGenerate());
    model.setConfirmation(QStringLiteral("\u00e9"));
    EXPECT_TRUE(model.passwordsMatch()) << "canonically equivalent";
    model.setCopiedItem(QStringLiteral("command"));
    // The state changes before generate() returns: the copied mark is cleared, and a second run is
    // barred until this one ends. The hash itself arrives later, through the event loop.
    model.generate();
    EXPECT_TRUE(model.isGenerating());
    EXPECT_TRUE(model.copiedItem().isEmpty());
    EXPECT_FALSE(model.canGenerate());
    ASSERT_TRUE(waitUntil([&] { return !model.isGenerating(); }, 30000));
    EXPECT_FALSE(model.errorMessage());
    // Verified with the decomposed form, so what is hashed is the password as entered, not a
    // normalised version or the confirmation.
    EXPECT_TRUE(phpVerifies(QStringLiteral("e\u0301"), model.generatedHash()));
    // After a success neither field keeps its text. The view test shows that a failure leaves them
    // filled.
    EXPECT_TRUE(model.password().isEmpty());
    EXPECT_TRUE(model.confirmation().isEmpty());
}

class RemotePHPHashTest : public RemoteFolderTest {
protected:
    // Runs the generation against the fixture's remote folder and waits for its result. The test
    // must have connected before, since the work goes through the fixture's manager.
    QString remoteHash(const QString &password)
    {
        return awaitTask(PHPPasswordHash::generateRemotely(password, at(""), *manager));
    }
};

TEST_F(RemotePHPHashTest, TheServersPHPHashesAnAwkwardPassword)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    const QString hash = remoteHash(awkwardPassword);
    EXPECT_TRUE(phpVerifies(awkwardPassword, hash)) << hash.toStdString();
}

TEST_F(RemotePHPHashTest, ThePasswordIsInNeitherTheCommandNorAnArgumentOnTheServer)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    // A folder the server's user writes its records into, with a php stand-in that records its
    // arguments and hands over to the real php; the forced command records the client's command.
    QTemporaryDir records(f.passwordUserHome + QStringLiteral("/records-XXXXXX"));
    const QString bin = records.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    {
        // The enclosing block closes both files at its end, before their permissions are set and
        // the server runs them.
        QFile php(bin + QStringLiteral("/php"));
        ASSERT_TRUE(php.open(QIODevice::WriteOnly));
        php.write(QStringLiteral("#!/bin/sh\nprintf '[%s]' \"$@\" >> '%1/args'\nexec /usr/bin/php \"$@\"\n")
                      .arg(records.path())
                      .toUtf8());
        QFile recorder(records.filePath(QStringLiteral("recorder")));
        ASSERT_TRUE(recorder.open(QIODevice::WriteOnly));
        // The SFTP subsystem request is passed on unrecorded, so that ordinary folder access still
        // works under the forced command. Any other command is appended to the record and then run
        // as the client sent it.
        recorder.write(QStringLiteral("#!/bin/sh\n[ \"$SSH_ORIGINAL_COMMAND\" = internal-sftp ] && exec "
                                      "/usr/lib/openssh/sftp-server\nprintf '%s' \"$SSH_ORIGINAL_COMMAND\" >> "
                                      "'%1/commands'\nexec /bin/sh -c \"$SSH_ORIGINAL_COMMAND\"\n")
                           .arg(records.path())
                           .toUtf8());
    }
    // Readable and executable for everyone and writable for no one: the server's user has to run
    // these scripts.
    for (const QString &script : { bin + QStringLiteral("/php"), records.filePath(QStringLiteral("recorder")) })
        QFile::setPermissions(script,
            QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther
                | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    giveToUser(records.path(), f.passwordUser);
    // Comes after the folder was given away, so the two scripts end up owned by root while the
    // user can still create the record files beside them.
    for (const QString &script : { bin + QStringLiteral("/php"), records.filePath(QStringLiteral("recorder")) })
        ASSERT_EQ(::lchown(QFile::encodeName(script).constData(), 0, 0), 0);

    PrivateSSHServer server(f);
    ASSERT_TRUE(server.start(0,
        QStringLiteral("SetEnv PATH=%1:/usr/bin:/bin\nForceCommand %2\n")
            .arg(bin, records.filePath(QStringLiteral("recorder")))))
        << server.log().toStdString();
    connect(f, server.port());
    const QString hash = remoteHash(awkwardPassword);
    EXPECT_TRUE(phpVerifies(awkwardPassword, hash)) << hash.toStdString();
    const QByteArray base64 = awkwardPassword.toUtf8().toBase64();
    const QByteArray commands = readTestFile(records.filePath(QStringLiteral("commands")));
    const QByteArray arguments = readTestFile(records.filePath(QStringLiteral("args")));
    // The two positive checks show that the records were really written. Without them, empty files
    // would satisfy the checks that the password is absent.
    EXPECT_TRUE(commands.contains("command -v php")) << commands.toStdString();
    EXPECT_FALSE(commands.contains(base64));
    EXPECT_TRUE(arguments.contains("[-r]")) << arguments.toStdString();
    EXPECT_FALSE(arguments.contains(base64));
}

TEST_F(RemotePHPHashTest, AServerWithoutPHPSaysSo)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    PrivateSSHServer server(f);
    // The machine does have a php, since other tests use it. A PATH without any program folder
    // makes the lookup fail as on a server that lacks it.
    ASSERT_TRUE(server.start(0, QStringLiteral("SetEnv PATH=/nowhere"))) << server.log().toStdString();
    connect(f, server.port());
    EXPECT_EQ(failureText(PHPPasswordHash::generateRemotely(QStringLiteral("pw"), at(""), *manager)),
        QStringLiteral("The connected SFTP server does not have the php command. Install or enable PHP on the server, "
                       "then try again."));
}
