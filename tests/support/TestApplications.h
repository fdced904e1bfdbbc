#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Real desktop applications for tests: small programs registered through desktop files in the test
// process's own XDG data folder. Each records every start as the list of arguments it received, so a
// test sees exactly what the system's launcher passed on.
namespace TestApplications {

// Both handle text/plain; the editor is the default for it (mimeapps.list in XDG_CONFIG_HOME).
inline const QString editorID = QStringLiteral("corvalent-test-editor.desktop");
inline const QString viewerID = QStringLiteral("corvalent-test-viewer.desktop");
// One application each for PDF and gzip files, and the default one for folders.
inline const QString pdfReaderID = QStringLiteral("corvalent-test-pdf-reader.desktop");
inline const QString gzipToolID = QStringLiteral("corvalent-test-gzip-tool.desktop");
inline const QString folderBrowserID = QStringLiteral("corvalent-test-folder-browser.desktop");

// Installs the applications once per process, before GIO first reads the registry (it caches
// it), and empties their records. Call at the start of every test that launches them.
void install();

// The argument lists of every start of the application `id`, oldest first.
QList<QStringList> recordedCalls(const QString &id);

// Writes an executable program at `path` that appends each start's arguments to `logPath`
// (readable with `readCalls`).
void writeRecorder(const QString &path, const QString &logPath);
QList<QStringList> readCalls(const QString &logPath);

} // namespace TestApplications
