#include "GitRepositoryFixture.h"

#include "git/GitFileChange.h"
#include "platform/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

GitRepositoryFixture::GitRepositoryFixture(const QString &folderName)
    : m_root(m_tree.makeFolder(folderName))
{
    git({ QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main") });
}

QString GitRepositoryFixture::git(const QStringList &arguments, bool mayFail, const QString &folder) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    environment.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), QStringLiteral("/dev/null"));
    environment.insert(QStringLiteral("GIT_AUTHOR_NAME"), QStringLiteral("Test"));
    environment.insert(QStringLiteral("GIT_AUTHOR_EMAIL"), QStringLiteral("test@example.org"));
    environment.insert(QStringLiteral("GIT_COMMITTER_NAME"), QStringLiteral("Test"));
    environment.insert(QStringLiteral("GIT_COMMITTER_EMAIL"), QStringLiteral("test@example.org"));
    environment.insert(QStringLiteral("GIT_EDITOR"), QStringLiteral("true"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.isEmpty() ? m_root : folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral("/usr/bin/git"), arguments);
    process.waitForFinished(-1);
    const QString output = QString::fromUtf8(process.readAll());
    if (!mayFail) {
        EXPECT_EQ(process.exitCode(), 0) << "git " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                                         << output.toStdString();
    }
    return output;
}

void GitRepositoryFixture::write(const QString &relative, const QByteArray &contents)
{
    QFile file(path(relative));
    QDir().mkpath(QFileInfo(file).absolutePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

void GitRepositoryFixture::commitAll(const QString &message)
{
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
    config.write(extraLines.toUtf8());
}

QString gitFailureOf(QCoro::Task<> &&task)
{
    try {
        awaitTask(std::move(task));
    } catch (const AppError &error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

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
    git.start(QStringLiteral("/usr/bin/git"),
        { QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), QStringLiteral("-b"),
            QStringLiteral("main"), folder });
    git.waitForFinished(-1);
    EXPECT_EQ(git.exitCode(), 0) << git.readAll().toStdString();
}

void PrintTo(const GitFileChange &change, std::ostream *out)
{
    *out << '{' << QString(change.indexStatus).toStdString() << QString(change.workTreeStatus).toStdString() << ' '
         << change.path.toStdString();
    if (change.originalPath)
        *out << " <- " << change.originalPath->toStdString();
    *out << '}';
}
