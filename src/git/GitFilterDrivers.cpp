#include "git/GitFilterDrivers.h"

#include "platform/NativeNames.h"
#include "platform/PathNames.h"

#include <QByteArrayView>
#include <QDir>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern char **environ;

namespace {

// Where Debian's /usr/bin/git keeps its system-wide configuration.
constexpr const char *systemConfiguration = "/etc/gitconfig";

enum class ReadResult { read, missing, failed };

ReadResult readFile(const QString &path, QByteArray &contents)
{
    // Non-blocking so that a FIFO in the way cannot hold the read up; only regular files count.
    const int descriptor = ::open(NativeNames::encode(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::missing : ReadResult::failed;
    struct stat info { };
    ReadResult result = ReadResult::failed;
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)) {
        contents.clear();
        char buffer[8192];
        for (;;) {
            const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
            if (count > 0) {
                contents.append(buffer, count);
                continue;
            }
            if (count < 0 && errno == EINTR)
                continue;
            result = count == 0 ? ReadResult::read : ReadResult::failed;
            break;
        }
    }
    ::close(descriptor);
    return result;
}

// Variables that make git read other configuration than the files below, or another repository's.
bool environmentNamesConfiguration()
{
    for (char **entry = environ; *entry; ++entry) {
        const char *equals = std::strchr(*entry, '=');
        const QByteArrayView name(*entry, equals ? equals - *entry : qsizetype(std::strlen(*entry)));
        if (name.startsWith("GIT_CONFIG") || name == "GIT_DIR" || name == "GIT_COMMON_DIR")
            return true;
    }
    return false;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The section a header starting at line[i] ("[") opens, as git spells it in keys: the name in lower
// case, then "." and the quoted subsection as written. `i` ends after the "]". None for a header git
// would refuse.
std::optional<QByteArray> sectionOf(QByteArrayView line, qsizetype &i)
{
    ++i;
    QByteArray section;
    for (; i < line.size() && isNameCharacter(line[i]); ++i)
        section += line[i] >= 'A' && line[i] <= 'Z' ? char(line[i] - 'A' + 'a') : line[i];
    if (i < line.size() && line[i] == ']') {
        ++i;
        return section;
    }
    if (i >= line.size() || !isSpace(line[i]))
        return std::nullopt;
    while (i < line.size() && isSpace(line[i]))
        ++i;
    if (i >= line.size() || line[i] != '"')
        return std::nullopt;
    ++i;
    section += '.';
    for (;;) {
        if (i >= line.size())
            return std::nullopt;
        char c = line[i++];
        if (c == '"')
            break;
        if (c == '\\') {
            if (i >= line.size())
                return std::nullopt;
            c = line[i++];
        }
        section += c;
    }
    if (i >= line.size() || line[i] != ']')
        return std::nullopt;
    ++i;
    return section;
}

// The git folder a ".git" file points to, relative paths taken from the folder holding the file.
std::optional<QString> gitFileTarget(const QString &gitFile, const QString &holder)
{
    QByteArray contents;
    if (readFile(gitFile, contents) != ReadResult::read || !contents.startsWith("gitdir: "))
        return std::nullopt;
    const QString target = NativeNames::decode(contents.mid(8).trimmed());
    if (target.isEmpty())
        return std::nullopt;
    return QDir::cleanPath(QDir(holder).filePath(target));
}

// The configuration files git may read for a command run in `folder`; none when that is unclear.
std::optional<QStringList> configurationFiles(const QString &folder)
{
    QStringList files { QString::fromLatin1(systemConfiguration) };
    const QString home = qEnvironmentVariable("HOME");
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!home.isEmpty())
        files << home + QStringLiteral("/.gitconfig");
    if (!configHome.isEmpty())
        files << configHome + QStringLiteral("/git/config");
    else if (!home.isEmpty())
        files << home + QStringLiteral("/.config/git/config");

    // Every folder on the way up that git could take as its repository: a ".git" folder or file, or
    // the folder itself when it looks like a git folder (a bare repository, or inside ".git").
    QStringList gitFolders;
    for (QString dir = QDir::cleanPath(folder);; dir = PathNames::parent(dir)) {
        const QString dotGit = PathNames::child(dir, QStringLiteral(".git"));
        struct stat info { };
        if (::stat(NativeNames::encode(dotGit).constData(), &info) == 0) {
            if (S_ISDIR(info.st_mode)) {
                gitFolders << dotGit;
            } else {
                const auto target = gitFileTarget(dotGit, dir);
                if (!target)
                    return std::nullopt;
                gitFolders << *target;
            }
        } else if (errno != ENOENT && errno != ENOTDIR) {
            return std::nullopt;
        }
        if (::stat(NativeNames::encode(PathNames::child(dir, QStringLiteral("HEAD"))).constData(), &info) == 0)
            gitFolders << dir;
        if (dir == QLatin1String("/") || dir.isEmpty())
            break;
    }
    for (const QString &gitFolder : std::as_const(gitFolders)) {
        files << gitFolder + QStringLiteral("/config") << gitFolder + QStringLiteral("/config.worktree");
        // A linked work tree shares the configuration of the repository it belongs to.
        QByteArray common;
        const ReadResult result = readFile(gitFolder + QStringLiteral("/commondir"), common);
        if (result == ReadResult::failed)
            return std::nullopt;
        if (result == ReadResult::read) {
            const QString commonFolder = NativeNames::decode(common.trimmed());
            files << QDir::cleanPath(QDir(gitFolder).filePath(commonFolder)) + QStringLiteral("/config");
        }
    }
    return files;
}

} // namespace

namespace GitFilterDrivers {

std::optional<QStringList> declaredIn(const QByteArray &text)
{
    QStringList drivers;
    qsizetype position = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (position < text.size()) {
        qsizetype end = text.indexOf('\n', position);
        if (end < 0)
            end = text.size();
        const QByteArrayView line(text.constData() + position, end - position);
        position = end + 1;
        // git reads further headers after a header on the same line; anything else ends the line's
        // part in this (a key, a value, a comment, or text we need not understand).
        for (qsizetype i = 0;;) {
            while (i < line.size() && isSpace(line[i]))
                ++i;
            if (i >= line.size() || line[i] != '[')
                break;
            const auto section = sectionOf(line, i);
            if (!section)
                return std::nullopt;
            const qsizetype dot = section->indexOf('.');
            const QByteArrayView name = QByteArrayView(*section).first(dot < 0 ? section->size() : dot);
            if (name == "include" || name == "includeif")
                return std::nullopt;
            if (name == "filter" && section->size() > name.size()) {
                const QString driver = QString::fromUtf8(section->mid(name.size() + 1));
                if (!drivers.contains(driver))
                    drivers << driver;
            }
        }
    }
    return drivers;
}

std::optional<QStringList> declaredFor(const QString &folder)
{
    if (environmentNamesConfiguration())
        return std::nullopt;
    const auto files = configurationFiles(folder);
    if (!files)
        return std::nullopt;
    QStringList drivers;
    QSet<QString> seenFiles;
    for (const QString &file : *files) {
        if (seenFiles.contains(file))
            continue;
        seenFiles.insert(file);
        QByteArray contents;
        const ReadResult result = readFile(file, contents);
        if (result == ReadResult::missing)
            continue;
        if (result == ReadResult::failed)
            return std::nullopt;
        const auto declared = declaredIn(contents);
        if (!declared)
            return std::nullopt;
        for (const QString &driver : *declared) {
            if (!drivers.contains(driver))
                drivers << driver;
        }
    }
    return drivers;
}

} // namespace GitFilterDrivers
