#include "operations/ArchiveTools.h"

#include "platform/AppError.h"

#include <QCoreApplication>
#include <QProcess>

namespace {

struct ArchiveTools {
    Q_DECLARE_TR_FUNCTIONS(ArchiveTools)
};

void startOrThrow(QProcess &process, const QString &executable, const QStringList &arguments)
{
    process.setProgram(executable);
    process.setArguments(arguments);
    process.setProcessEnvironment(archiveToolEnvironment());
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(-1))
        throw AppError(
            ArchiveTools::tr("%1 could not be started: %2")
                .arg(QStringView(executable).mid(executable.lastIndexOf(QLatin1Char('/')) + 1), process.errorString()));
}

int statusOf(const QProcess &process)
{
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool isLineBreak(char16_t c)
{
    switch (c) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace

QProcessEnvironment archiveToolEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "ZIP", "ZIPOPT", "UNZIP", "UNZIPOPT", "TAR_READER_OPTIONS", "TAR_WRITER_OPTIONS" })
        environment.remove(QLatin1String(name));
    return environment;
}

ToolOutputReader::ToolOutputReader(const QString &executable, const QStringList &arguments, Stream stream)
    : m_process(std::make_unique<QProcess>())
    , m_stream(stream)
{
    if (stream == Stream::output)
        m_process->setStandardErrorFile(QProcess::nullDevice());
    else
        m_process->setStandardOutputFile(QProcess::nullDevice());
    startOrThrow(*m_process, executable, arguments);
}

ToolOutputReader::~ToolOutputReader()
{
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(-1);
    }
}

ArchiveListing ToolOutputReader::finish()
{
    // QProcess drains the pipe while it waits, so a tool with a long listing never blocks on it.
    m_process->waitForFinished(-1);
    const QByteArray bytes
        = m_stream == Stream::output ? m_process->readAllStandardOutput() : m_process->readAllStandardError();
    return { statusOf(*m_process), QString::fromUtf8(bytes) };
}

ArchiveListing readToolOutput(const QString &executable, const QStringList &arguments)
{
    return ToolOutputReader(executable, arguments).finish();
}

int runProcessAndWait(const QString &executable, const QStringList &arguments, const QString &workingFolder)
{
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startOrThrow(process, executable, arguments);
    process.waitForFinished(-1);
    return statusOf(process);
}

QStringList splitLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text[i].unicode()))
            continue;
        if (i > start)
            lines.append(text.mid(start, i - start).toString());
        start = i + 1;
    }
    return lines;
}
