/*
 * Builds and inspects throw-away repositories with the real git, and shapes the git settings of
 * the test process. The fixture's git calls all pass through runGit, which fixes the identity and
 * shuts out system and account configuration. The free helpers and NoGitIdentity instead change
 * the process environment or the .gitconfig in the home directory, and so affect git started by
 * other code. They overwrite or delete that file, so the home directory must be one made for the
 * test.
 */
#include "GitRepositoryFixture.h"

#include "git/GitFileChange.h"
#include "platform/AppError.h"
#include "platform/NativeNames.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// m_root is computed from m_tree, so m_tree has to be declared before it in the class.
GitRepositoryFixture::GitRepositoryFixture(const QString &folderName)
    : m_root(m_tree.path(folderName))
{
    EXPECT_EQ(::mkdir(NativeNames::encode(m_root).constData(), 0755), 0) << std::strerror(errno);
    // -b fixes the name of the first branch, whatever default the installed git has.
    git({ QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main") });
}

// Decodes the output as UTF-8; for names that may hold other bytes, runGit keeps the output
// unchanged.
QString GitRepositoryFixture::git(const QStringList &arguments, bool mayFail, const QString &folder) const
{
    return QString::fromUtf8(runGit(arguments, mayFail, folder));
}

// Runs git in the given folder, or in the work tree if it is empty. Unless mayFail is set, a
// non-zero exit fails the test, but the output is returned either way.
QByteArray GitRepositoryFixture::runGit(const QStringList &arguments, bool mayFail, const QString &folder) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    environment.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), QStringLiteral("/dev/null"));
    environment.insert(QStringLiteral("GIT_AUTHOR_NAME"), QStringLiteral("Test"));
    environment.insert(QStringLiteral("GIT_AUTHOR_EMAIL"), QStringLiteral("test@example.org"));
    environment.insert(QStringLiteral("GIT_COMMITTER_NAME"), QStringLiteral("Test"));
    environment.insert(QStringLiteral("GIT_COMMITTER_EMAIL"), QStringLiteral("test@example.org"));
    // The command "true" succeeds without touching the file, so git never waits for an editor and
    // takes a proposed message as it is.
    environment.insert(QStringLiteral("GIT_EDITOR"), QStringLiteral("true"));
    process.setProcessEnvironment(environment);
    // Entered by its bytes: QProcess would pass a folder name that is not UTF-8 through UTF-8.
    const QByteArray directory = NativeNames::encode(folder.isEmpty() ? m_root : folder);
    // Runs in the child between fork and exec, where only async-signal-safe calls are allowed. The
    // path is therefore encoded beforehand and captured by value. Exit code 127 makes a failed
    // chdir show up as a failed git call.
    process.setChildProcessModifier([directory] {
        if (::chdir(directory.constData()) != 0)
            ::_exit(127);
    });
    // Joins error output to normal output, so git's message appears in the test failure and in the
    // returned text.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral("/usr/bin/git"), arguments);
    process.waitForFinished(-1);
    const QByteArray output = process.readAll();
    if (!mayFail) {
        EXPECT_EQ(process.exitCode(), 0) << "git " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                                         << output.toStdString();
    }
    return output;
}

void GitRepositoryFixture::writeNamedBytes(const QByteArray &relative, const QByteArray &contents)
{
    const QByteArray root = NativeNames::encode(m_root);
    const QByteArray path = root + '/' + relative;
    // Creates the parent folders one by one, starting behind the root: for "a/b/c.txt" it makes a,
    // then a/b. The result is not looked at because a folder may exist already; a real failure
    // shows when the file is opened.
    for (qsizetype slash = path.indexOf('/', root.size() + 1); slash >= 0; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.left(slash).constData(), 0755);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    const ssize_t written = ::write(fd, contents.constData(), size_t(contents.size()));
    ::close(fd);
    ASSERT_EQ(written, contents.size());
}

QByteArray GitRepositoryFixture::readNamedBytes(const QByteArray &relative) const
{
    QFile file;
    const int fd = ::open((NativeNames::encode(m_root) + '/' + relative).constData(), O_RDONLY | O_CLOEXEC);
    // Opened through a descriptor so that the name's bytes stay as they are; AutoCloseHandle then
    // makes QFile close it. A file that cannot be opened gives "(missing)", which keeps it apart
    // from an empty one.
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return "(missing)";
    return file.readAll();
}

QByteArray GitRepositoryFixture::rawStatus() const
{
    // With -z git ends entries with a NUL byte and does not quote names, so the raw bytes come
    // through.
    return runGit(
        { QStringLiteral("status"), QStringLiteral("--porcelain=v1"), QStringLiteral("-z"), QStringLiteral("-uall") },
        false, {});
}

void GitRepositoryFixture::write(const QString &relative, const QByteArray &contents)
{
    writeNamedBytes(NativeNames::encode(relative), contents);
}

void GitRepositoryFixture::commitAll(const QString &message)
{
    // -A also stages deletions and new files. If nothing has changed the commit exits with an
    // error, which fails the test.
    git({ QStringLiteral("add"), QStringLiteral("-A") });
    git({ QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), message });
}

void GitRepositoryFixture::prepareConflict()
{
    write(QStringLiteral("shared.txt"), "base\n");
    commitAll(QStringLiteral("base"));
    git({ QStringLiteral("branch"), QStringLiteral("other") });
    write(QStringLiteral("shared.txt"), "main\n");
    commitAll(QStringLiteral("on main"));
    git({ QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("other") });
    write(QStringLiteral("shared.txt"), "other\n");
    commitAll(QStringLiteral("on other"));
    git({ QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main") });
}

GitRepositorySnapshot GitRepositoryFixture::snapshot() const
{
    auto read = GitRepositorySnapshot::read(m_root);
    EXPECT_TRUE(read.has_value());
    // After a failed read the test is already marked as failed; the empty snapshot only gives the
    // caller a value to go on with.
    return read ? *read : GitRepositorySnapshot(QUrl::fromLocalFile(m_root), {}, {}, {}, 0, 0, {});
}

QString GitRepositoryFixture::statusOf(const QString &relative) const
{
    const QString line = git({ QStringLiteral("--literal-pathspecs"), QStringLiteral("status"),
        QStringLiteral("--porcelain=v1"), QStringLiteral("--untracked-files=all"), QStringLiteral("--"), relative });
    return line.left(2);
}

void configureTestGitHome(const QString &extraLines)
{
    QFile config(QDir::home().filePath(QStringLiteral(".gitconfig")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write("[user]\n\tname = Test\n\temail = test@example.org\n[init]\n\tdefaultBranch = main\n");
    // The extra lines follow the [init] section, so they need a section header of their own or
    // their keys would land in it.
    config.write(extraLines.toUtf8());
}

// Notes the earlier value before changing anything. No value means the variable is unset for the
// object's lifetime, which differs from setting it to an empty one.
ScopedVariable::ScopedVariable(const char *name, const std::optional<QByteArray> &value)
    : m_name(name)
{
    if (qEnvironmentVariableIsSet(name))
        m_earlier = qgetenv(name);
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

ScopedVariable::~ScopedVariable()
{
    if (m_earlier)
        qputenv(m_name, *m_earlier);
    else
        qunsetenv(m_name);
}

NoGitIdentity::NoGitIdentity()
{
    // The variables come back when m_variables is destroyed; the configuration files removed below
    // do not.
    for (const char *name : { "GIT_AUTHOR_NAME", "GIT_AUTHOR_EMAIL", "GIT_COMMITTER_NAME", "GIT_COMMITTER_EMAIL",
             "EMAIL", "GIT_CONFIG_GLOBAL", "GIT_CONFIG_SYSTEM" })
        m_variables.push_back(std::make_unique<ScopedVariable>(name, std::nullopt));
    m_variables.push_back(std::make_unique<ScopedVariable>("GIT_CONFIG_NOSYSTEM", "1"));
    QFile::remove(QDir::home().filePath(QStringLiteral(".gitconfig")));
    QFile::remove(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("git/config")));
    QProcess guess;
    // Without any settings git may still derive an identity from the account and host names, and
    // then exits with 0 here. In that case useConfigOnly is written to forbid such guessing, so a
    // commit fails on every machine alike.
    guess.start(QStringLiteral("/usr/bin/git"), { QStringLiteral("var"), QStringLiteral("GIT_COMMITTER_IDENT") });
    guess.waitForFinished(-1);
    if (guess.exitCode() == 0) {
        QFile config(QDir::home().filePath(QStringLiteral(".gitconfig")));
        EXPECT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("[user]\n\tuseConfigOnly = true\n");
    }
}

QString noGitIdentityText()
{
    return QStringLiteral("Git needs your name and email address to record a commit, and none is set for this "
                          "account. Set them once in a terminal:\n\n"
                          "git config --global user.name \"Your Name\"\n"
                          "git config --global user.email \"you@example.com\"\n\n"
                          "Then try again.");
}

// Catches AppError alone; any other exception goes on to the test. If the task succeeds, the
// returned marker makes a check for an error text fail visibly.
QString gitFailureOf(QCoro::Task<> &&task)
{
    try {
        awaitTask(std::move(task));
    } catch (const AppError &error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

// For tests that need only the snapshot's contents: no repository stands behind the path.
GitRepositorySnapshot snapshotNowhere(QList<GitFileChange> changes)
{
    return GitRepositorySnapshot(QUrl::fromLocalFile(QStringLiteral("/nonexistent/corvalent-repository")),
        QStringLiteral("main"), std::move(changes), std::nullopt, 0, 0, std::nullopt);
}

void makeBareRepository(const QString &folder)
{
    QDir().mkpath(folder);
    QProcess git;
    git.setProcessChannelMode(QProcess::MergedChannels);
    // Unlike runGit this uses the process environment unchanged. -b points HEAD at main, so a
    // clone checks out that branch once it is published.
    git.start(QStringLiteral("/usr/bin/git"),
        { QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), QStringLiteral("-b"),
            QStringLiteral("main"), folder });
    git.waitForFinished(-1);
    EXPECT_EQ(git.exitCode(), 0) << git.readAll().toStdString();
}

// GoogleTest finds this through the argument's type and uses it in failure messages. A staged
// rename prints as "{R  new.txt <- old.txt}", the second status being a blank.
void PrintTo(const GitFileChange &change, std::ostream *out)
{
    *out << '{' << QString(change.indexStatus).toStdString() << QString(change.workTreeStatus).toStdString() << ' '
         << change.path.toStdString();
    if (change.originalPath)
        *out << " <- " << change.originalPath->toStdString();
    *out << '}';
}
