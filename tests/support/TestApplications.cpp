/*
 * Installs made-up applications in the user's data folder and reads back what they were started
 * with. Each desktop file runs a small shell script that appends its arguments and an end marker
 * to a log named after the application's ID. A test calls install() first, lets the code under
 * test open something, and then asks recordedCalls() for the argument lists. Script and reader
 * share the format of the log, so change them together.
 */
#include "support/TestApplications.h"

#include "platform/NativeNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Ends each call in a log. An argument equal to this text would be taken for the end of its call.
const QString endMarker = QStringLiteral("--end of call--");

QString folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/corvalent-test-applications");
}

QString logPathFor(const QString &id)
{
    return folder() + QLatin1Char('/') + id + QStringLiteral(".log");
}

void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // qFatal ends the test program: without these files the later results would mean nothing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
}

void writeDesktopFile(const QString &id, const QString &name, const QString &types = QStringLiteral("text/plain;"))
{
    const QString program = folder() + QLatin1Char('/') + id + QStringLiteral(".recorder");
    TestApplications::writeRecorder(program, logPathFor(id));
    const QString applications
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications/");
    // arg() replaces only % followed by a digit, so %F stays in the file, where the launcher
    // replaces it with the chosen files.
    writeText(applications + id,
        QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=\"%2\" %F\nMimeType=%3\n"
                       "Icon=accessories-text-editor\n")
            .arg(name, program, types)
            .toUtf8());
}

} // namespace

namespace TestApplications {

void install()
{
    // A static initialiser runs once per process, so later calls skip the writing and only clear
    // the logs below.
    static const bool installed = [] {
        writeDesktopFile(editorID, QStringLiteral("Test Editor"));
        writeDesktopFile(viewerID, QStringLiteral("Test Viewer"));
        writeDesktopFile(pdfReaderID, QStringLiteral("Test PDF Reader"), QStringLiteral("application/pdf;"));
        writeDesktopFile(gzipToolID, QStringLiteral("Test Gzip Tool"), QStringLiteral("application/gzip;"));
        writeDesktopFile(folderBrowserID, QStringLiteral("Test Folder Browser"), QStringLiteral("inode/directory;"));
        // GIO finds applications by type through the cache that installing a desktop file updates.
        writeText(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                + QStringLiteral("/applications/mimeinfo.cache"),
            QStringLiteral("[MIME Cache]\ntext/plain=%1;%2;\napplication/pdf=%3;\napplication/gzip=%4;\n"
                           "inode/directory=%5;\n")
                .arg(editorID, viewerID, pdfReaderID, gzipToolID, folderBrowserID)
                .toUtf8());
        // Makes the editor the default for text and leaves the viewer as a second choice, so a
        // test can tell the default from another application.
        writeText(
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list"),
            QStringLiteral("[Default Applications]\ntext/plain=%1\ninode/directory=%2\n")
                .arg(editorID, folderBrowserID)
                .toUtf8());
        return true;
    }();
    Q_UNUSED(installed);
    // Done on each call, so that a test does not see calls to these three recorded before it.
    QFile::remove(logPathFor(editorID));
    QFile::remove(logPathFor(viewerID));
    QFile::remove(logPathFor(folderBrowserID));
}

QList<QStringList> recordedCalls(const QString &id)
{
    return readCalls(logPathFor(id));
}

void writeRecorder(const QString &path, const QString &logPath)
{
    QString quotedLog = logPath;
    // A quote cannot be escaped inside single quotes, so each one closes the string, adds an
    // escaped quote and opens it again: it's becomes it'\''s.
    quotedLog.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    // printf repeats its format for each argument, giving one line apiece and the marker last; a
    // call without arguments writes the marker alone and reads back as an empty list.
    writeText(path,
        // One printf, one write: calls of programs started side by side append whole, never interleaved.
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" '%1' >> '%2'\n").arg(endMarker, quotedLog).toUtf8());
    // The desktop file names the script itself as its program, so it must be executable.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QList<QStringList> readCalls(const QString &logPath)
{
    QFile file(logPath);
    QList<QStringList> calls;
    // No log means the application was not called, so the list is empty and this is no error.
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    // Byte-exact: an argument that is not UTF-8 reads as the path text that names it.
    const QString text = NativeNames::decode(file.readAll());
    // Only complete calls count: the program may still be writing the last one.
    QStringList current;
    // With "a", "b", the marker and "c" on lines of their own, the result is one call of "a" and
    // "b"; "c" and the empty piece after the last newline stay in `current` and are dropped.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line == endMarker) {
            calls.append(current);
            current.clear();
        } else {
            current.append(line);
        }
    }
    return calls;
}

} // namespace TestApplications
