#include "utilities/ProcessReader.h"

#include "platform/AppError.h"
#include "platform/UniqueFd.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace {

// Reads a small proc file whole; empty when it cannot be read (the process has gone).
QByteArray readProcFile(int folder, const char *name)
{
    const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    UniqueFd file(fd);
    QByteArray bytes;
    char buffer[8192];
    // A proc file gives what it has in one read; only a full buffer may have more behind it.
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count <= 0)
            break;
        bytes.append(buffer, count);
        if (size_t(count) < sizeof buffer)
            break;
    }
    return bytes;
}

QByteArray readLinkAt(int folder, const char *name)
{
    char buffer[4096];
    const ssize_t count = ::readlinkat(folder, name, buffer, sizeof buffer);
    return count > 0 ? QByteArray(buffer, count) : QByteArray();
}

// The value of the line that starts with `key` in a "Key:\tvalue" file; none without that line.
// Only a line's start counts: the status file's first line is the name a process gave itself,
// which may hold "Uid:\t0".
std::optional<QByteArray> statusValue(const QByteArray &status, QByteArrayView key)
{
    for (qsizetype start = 0; start < status.size();) {
        qsizetype end = status.indexOf('\n', start);
        if (end < 0)
            end = status.size();
        if (QByteArrayView(status).sliced(start, end - start).startsWith(key))
            return status.sliced(start + key.size(), end - start - key.size()).trimmed();
        start = end + 1;
    }
    return std::nullopt;
}

// The figure of a "<number> kB" value; 0 without one.
qint64 kilobytesOf(const std::optional<QByteArray> &value)
{
    const QByteArray text = value.value_or(QByteArray());
    return text.left(text.indexOf(' ')).toLongLong();
}

// ps's etime: [[dd-]hh:]mm:ss.
QString elapsedText(qint64 seconds)
{
    seconds = std::max<qint64>(seconds, 0);
    const qint64 days = seconds / 86400;
    const int hours = int(seconds / 3600 % 24);
    const int minutes = int(seconds / 60 % 60);
    const int secs = int(seconds % 60);
    if (days > 0)
        return QString::asprintf("%lld-%02d:%02d:%02d", days, hours, minutes, secs);
    if (hours > 0)
        return QString::asprintf("%02d:%02d:%02d", hours, minutes, secs);
    return QString::asprintf("%02d:%02d", minutes, secs);
}

QString userName(uid_t uid, QHash<uid_t, QString> &names)
{
    if (const auto found = names.constFind(uid); found != names.cend())
        return *found;
    passwd entry {};
    passwd *result = nullptr;
    char buffer[1024];
    QString name = ::getpwuid_r(uid, &entry, buffer, sizeof buffer, &result) == 0 && result
        ? QString::fromUtf8(result->pw_name)
        : QString::number(uid);
    names.insert(uid, name);
    return name;
}

// What the stat file says: the task name in its parentheses, the state letter and the numbers
// after it (fields 4 to 24 of proc(5)), read without a copy of each field.
struct StatFields {
    QByteArray name;
    char state = '?';
    std::array<qint64, 25> numbers {};
    quint64 field(int number) const { return quint64(numbers[size_t(number)]); }
    qint64 signedField(int number) const { return numbers[size_t(number)]; }
};

std::optional<StatFields> parseStat(const QByteArray &stat)
{
    const qsizetype open = stat.indexOf('(');
    const qsizetype close = stat.lastIndexOf(')');
    if (open < 0 || close < open || close + 3 >= stat.size())
        return std::nullopt;
    StatFields fields;
    fields.name = stat.mid(open + 1, close - open - 1);
    fields.state = stat.at(close + 2);
    const char *next = stat.constData() + close + 3;
    for (size_t number = 4; number < fields.numbers.size(); ++number) {
        char *end = nullptr;
        fields.numbers[number] = std::strtoll(next, &end, 10);
        if (end == next)
            return std::nullopt;
        next = end;
    }
    return fields;
}

// ps's stat: the state letter, then < (raised priority), N (lowered), L (locked pages), s (session
// leader), l (several threads), + (in the terminal's foreground group), in that order.
QString stateText(const StatFields &stat, qint64 pid, bool lockedPages)
{
    QString text(QLatin1Char(stat.state));
    const qint64 nice = stat.signedField(19);
    if (nice < 0)
        text += QLatin1Char('<');
    else if (nice > 0)
        text += QLatin1Char('N');
    if (lockedPages)
        text += QLatin1Char('L');
    if (stat.signedField(6) == pid)
        text += QLatin1Char('s');
    if (stat.signedField(20) > 1)
        text += QLatin1Char('l');
    if (stat.signedField(8) == stat.signedField(5))
        text += QLatin1Char('+');
    return text;
}

// A name as it can be shown: any program names itself, and a line break or an escape sequence
// in a name would split its row or pass for something else. Control characters read as C escapes
// ("\n", "\t", "\x1b", "\x85").
QString withControlsEscaped(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar character : text) {
        if (character.category() != QChar::Other_Control) {
            shown += character;
            continue;
        }
        switch (character.unicode()) {
        case '\n':
            shown += QLatin1String("\\n");
            break;
        case '\r':
            shown += QLatin1String("\\r");
            break;
        case '\t':
            shown += QLatin1String("\\t");
            break;
        default:
            shown += QStringLiteral("\\x%1").arg(character.unicode(), 2, 16, QLatin1Char('0'));
        }
    }
    return shown;
}

QString commandOf(int folder, const StatFields &stat)
{
    QByteArray exe = readLinkAt(folder, "exe");
    if (!exe.isEmpty() && exe.startsWith('/'))
        return withControlsEscaped(QString::fromUtf8(exe));
    const QByteArray cmdline = readProcFile(folder, "cmdline");
    const QByteArray first = cmdline.left(cmdline.indexOf('\0'));
    if (first.startsWith('/'))
        return withControlsEscaped(QString::fromUtf8(first));
    return QLatin1Char('[') + withControlsEscaped(QString::fromUtf8(stat.name)) + QLatin1Char(']');
}

} // namespace

ProcessReader::ProcessReader(QString procRoot)
    : m_root(std::move(procRoot))
{
}

QString ProcessReader::couldNotReadText()
{
    return QCoreApplication::translate("ProcessReader", "Corvalent could not read the running processes.");
}

QList<SystemProcess> ProcessReader::read()
{
    const QByteArray root = QFile::encodeName(m_root);
    const int rootFd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0)
        throw AppError(couldNotReadText());
    UniqueFd rootFolder(rootFd);
    const QByteArray uptimeText = readProcFile(rootFolder.get(), "uptime");
    const qint64 memoryKilobytes = kilobytesOf(statusValue(readProcFile(rootFolder.get(), "meminfo"), "MemTotal:"));
    DIR *listing = ::fdopendir(::dup(rootFolder.get()));
    if (uptimeText.isEmpty() || !listing)
        throw AppError(couldNotReadText());
    const double uptime = uptimeText.left(uptimeText.indexOf(' ')).toDouble();
    const double memoryBytes = double(memoryKilobytes) * 1024;
    const double ticksPerSecond = double(::sysconf(_SC_CLK_TCK));
    const double pageBytes = double(::sysconf(_SC_PAGESIZE));
    const double sinceLast = m_previousUptime >= 0 ? uptime - m_previousUptime : -1;

    QHash<qint64, Sample> samples;
    QHash<uid_t, QString> names;
    QList<SystemProcess> processes;
    while (dirent *entry = ::readdir(listing)) {
        char *end = nullptr;
        const qint64 pid = std::strtoll(entry->d_name, &end, 10);
        if (*end != '\0' || pid <= 0)
            continue;
        const int fd = ::openat(rootFolder.get(), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            continue;
        UniqueFd folder(fd);
        const std::optional<StatFields> stat = parseStat(readProcFile(folder.get(), "stat"));
        const QByteArray status = readProcFile(folder.get(), "status");
        // The real, effective, saved and file system user ids; ps names the effective one.
        const QList<QByteArray> uids = statusValue(status, "Uid:").value_or("").split('\t');
        bool readsUser = false;
        const uid_t user = uids.value(1).toUInt(&readsUser);
        if (!stat || !readsUser)
            continue;
        const Sample sample { stat->field(22), stat->field(14) + stat->field(15) };
        samples.insert(pid, sample);

        SystemProcess process;
        process.pid = pid;
        process.user = userName(user, names);
        const double lifetime = uptime - double(sample.startTicks) / ticksPerSecond;
        const auto previous = m_previous.constFind(pid);
        if (sinceLast > 0 && previous != m_previous.cend() && previous->startTicks == sample.startTicks)
            process.cpuPercent = double(sample.cpuTicks - previous->cpuTicks) / ticksPerSecond / sinceLast * 100;
        else if (lifetime > 0)
            process.cpuPercent = double(sample.cpuTicks) / ticksPerSecond / lifetime * 100;
        if (memoryBytes > 0)
            process.memoryPercent = double(stat->field(24)) * pageBytes / memoryBytes * 100;
        process.state = stateText(*stat, pid, kilobytesOf(statusValue(status, "VmLck:")) > 0);
        process.elapsed = elapsedText(qint64(lifetime));
        process.command = commandOf(folder.get(), *stat);
        processes.append(std::move(process));
    }
    ::closedir(listing);
    std::sort(processes.begin(), processes.end(),
        [](const SystemProcess &a, const SystemProcess &b) { return a.pid < b.pid; });
    m_previous = std::move(samples);
    m_previousUptime = uptime;
    return processes;
}
