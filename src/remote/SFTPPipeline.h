#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

struct ssh_session_struct;
struct ssh_channel_struct;
struct sftp_attributes_struct;

// What a pipeline needs of its connection.
struct SFTPPipelineContext {
    ssh_session_struct *session = nullptr;
    int socket = -1;
    // Throws the client's error led by the given text (a broken channel or connection).
    std::function<void(const QString &)> fail;
    // Throws `what` followed by the text of an SFTP status code.
    std::function<void(const QString &what, int status)> failWithStatus;
};

// A second SFTP channel on a connection, spoken to directly so that many requests are in flight
// at once. libssh's own calls send one request and wait for its answer, so a tree of a hundred
// folders or a thousand small files costs several round trips each, one after another; here the
// requests of many folders or files go out together and the answers are taken as they come.
//
// Only the connection's worker thread touches it. After a failure the channel may still hold
// answers nobody will read: the owner drops the pipeline and opens a new one when needed.
class SFTPPipeline {
public:
    // Takes over `channel`, an open session channel whose "sftp" subsystem was requested, and
    // agrees on protocol version 3; throws through the context.
    SFTPPipeline(SFTPPipelineContext context, ssh_channel_struct *channel);
    ~SFTPPipeline();
    SFTPPipeline(const SFTPPipeline &) = delete;
    SFTPPipeline &operator=(const SFTPPipeline &) = delete;

    // Lists every folder of `paths`, a bounded number open at once, and hands each entry the
    // server sends ("." and ".." too) to `found` with the folder's index; `found` owns it (free
    // it with sftp_attributes_free). A folder that cannot be read ends the call with its status.
    // `ended` is told each folder whose last entry was handed over.
    void listFolders(const std::vector<QByteArray> &paths,
        const std::function<void(std::size_t folder, sftp_attributes_struct *entry)> &found,
        const std::function<void(std::size_t folder)> &ended);

    // A new file, created exclusively (an existing name fails) with `permissions` (the server's
    // umask applies) and written in one request of at most sftpMaximumWriteChunk bytes.
    struct NewFile {
        QByteArray path;
        quint32 permissions = 0644;
        QByteArray content;
    };
    // Creates and writes every file, several in flight. The first file the server refuses or
    // fails to write ends the call with its status, once every answer has come in, so nothing
    // is still under way on the server when the caller cleans up; files already created then
    // are written whole, and no further file is begun.
    void createFiles(const std::vector<NewFile> &files);

private:
    struct Packet {
        quint8 type = 0;
        quint32 id = 0;
        QByteArray body; // after the id
    };

    void agreeOnVersion();
    quint32 send(quint8 type, const QByteArray &payload);
    Packet receive();
    // The next answer and the request it answers, taken off `due`; an answer to nothing asked
    // means the stream is out of step.
    template<typename Request> std::pair<Packet, Request> receiveAnswer(std::unordered_map<quint32, Request> &due);
    void readExactly(char *into, qsizetype count);
    [[noreturn]] void malformed();

    SFTPPipelineContext m_context;
    ssh_channel_struct *m_channel = nullptr;
    quint32 m_nextId = 1;
};
