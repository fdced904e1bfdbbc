#include "GitRepositoryFixture.h"

#include "git/GitFileChange.h"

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

void PrintTo(const GitFileChange &change, std::ostream *out)
{
    *out << '{' << QString(change.indexStatus).toStdString() << QString(change.workTreeStatus).toStdString() << ' '
         << change.path.toStdString();
    if (change.originalPath)
        *out << " <- " << change.originalPath->toStdString();
    *out << '}';
}
