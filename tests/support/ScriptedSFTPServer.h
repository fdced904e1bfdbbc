#pragma once

#include <QProcess>
#include <QStringList>

// An SFTP server on 127.0.0.1 (support/scripted_sftp_server.py, on Debian's python3-paramiko)
// that serves one local file as "/<its name>" and lies about it as its options say: the size
// it reports (--claim), the most a read answers (--cap), reads that fail from an offset on
// (--fail-from). Or it serves a local folder as "/", to read and change, refusing what its options
// say: the close of a file written (--refuse-close), every write (--refuse-write). Any user signs
// in with the password given; its host key is new on every run.
class ScriptedSFTPServer {
public:
    ScriptedSFTPServer() = default;
    ~ScriptedSFTPServer();
    ScriptedSFTPServer(const ScriptedSFTPServer &) = delete;
    ScriptedSFTPServer &operator=(const ScriptedSFTPServer &) = delete;

    // False when the server did not come up (paramiko missing, for one).
    bool start(const QString &fileOrFolder, const QString &password, const QStringList &options = {});
    int port() const { return m_port; }

private:
    QProcess m_process;
    int m_port = 0;
};
