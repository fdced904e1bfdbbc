/*
 * Speaks SFTP version 3 by hand over a libssh channel, so that many requests can be outstanding at
 * once. Requests go out through send, which numbers them. Each public call keeps a map from that
 * number to what was asked, and receiveAnswer uses it to match answers that may come in any order.
 * WireReader takes the answer bodies apart. Both listFolders and createFiles run the same loop:
 * start work up to a limit, take one answer, send what follows from it, and stop once nothing is
 * due. The first failure stops new work but is thrown only after the outstanding answers have been
 * read.
 */
#include "remote/SFTPPipeline.h"

#include "platform/NativeNames.h"

#include <QCoreApplication>

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <unordered_map>
#include <utility>

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// Message types and flags of SFTP version 3.
enum : quint8 {
    // Init and version are the one exchange without a request id, which is why agreeOnVersion does
    // not go through send and receive.
    fxpInit = 1,
    fxpVersion = 2,
    fxpOpen = 3,
    fxpClose = 4,
    fxpWrite = 6,
    fxpOpenDir = 11,
    fxpReadDir = 12,
    // A status answers a write or a close, reports a refused request, and also marks the end of a
    // folder's names.
    fxpStatus = 101,
    fxpHandle = 102,
    fxpName = 104,
};
// Create together with exclusive makes the open fail when the name exists, so createFiles never
// overwrites a file.
constexpr quint32 openWrite = 0x02, openCreate = 0x08, openExclusive = 0x20;
// Each bit says that its field is present in an attribute block. The fields follow the flags
// without tags, so they must be read and written in a fixed order.
constexpr quint32 attrSize = 0x01, attrOwner = 0x02, attrPermissions = 0x04, attrTimes = 0x08,
                  attrExtended = 0x80000000;
constexpr quint32 statusOk = 0, statusEndOfFile = 1;

// Folders open at once: each answer holds up to about a hundred names, so this many answers
// fit the channel's window while the server always has the next request at hand.
constexpr std::size_t foldersInFlight = 32;
// Bytes of file content sent and not yet acknowledged: enough to keep the server busy, bounded
// so that the server's answers never wait behind our writes for room in the channel's window.
constexpr qint64 uploadBytesInFlight = 1024 * 1024;
// Caps the number of files as well as the bytes, since empty or tiny files hardly count towards
// uploadBytesInFlight.
constexpr std::size_t filesInFlight = 64;
// OpenSSH's server refuses longer messages; a longer length means the stream is out of step.
constexpr quint32 longestMessage = 256 * 1024 + 1024;

// Appends the value in network byte order, highest byte first: 300 becomes 00 00 01 2C.
void putU32(QByteArray &into, quint32 value)
{
    const char bytes[4] = { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
    into.append(bytes, 4);
}

// An SFTP string is its length in bytes followed by the bytes, with no terminator: "/a" becomes 00
// 00 00 02 2F 61.
void putString(QByteArray &into, const QByteArray &value)
{
    putU32(into, quint32(value.size()));
    into.append(value);
}

// Reads SFTP wire fields from an answer; `ok` turns false for good once the data ends early.
class WireReader {
public:
    explicit WireReader(const QByteArray &data)
        : m_data(data)
    {
    }

    bool ok() const { return m_ok; }

    // Gives 0 once the data has ended, which can also be a real value, so callers check ok()
    // before they rely on what was read.
    quint32 u32()
    {
        if (!take(4))
            return 0;
        // take has already moved the offset past the four bytes, hence the step back.
        const auto *b = reinterpret_cast<const uchar *>(m_data.constData() + m_offset - 4);
        return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3];
    }

    quint64 u64()
    {
        // The high half is read in a statement of its own because C++ does not fix the order in
        // which the operands of | are evaluated.
        const quint64 high = u32();
        return (high << 32) | u32();
    }

    QByteArray string() { return stringView().toByteArray(); }

    // Valid while the reader lives.
    QByteArrayView stringView()
    {
        const quint32 length = u32();
        if (!m_ok || !take(length))
            return {};
        return QByteArrayView(m_data.constData() + m_offset - qsizetype(length), qsizetype(length));
    }

    // An entry of a name answer as libssh would give it, owned by the caller. The long name is kept
    // only without permissions, the one case it is read (for the type).
    sftp_attributes_struct *entry()
    {
        // Both names come before the flags on the wire, so the long name has to be read here even
        // when it is then not kept.
        const QByteArrayView name = stringView();
        const QByteArrayView longName = stringView();
        // Allocated with calloc because sftp_attributes_free releases it with the C allocator. The
        // zeroed memory also leaves fields the server did not send at 0 or null.
        auto *result = static_cast<sftp_attributes_struct *>(std::calloc(1, sizeof(sftp_attributes_struct)));
        result->name = terminatedCopy(name);
        result->flags = u32();
        if (!(result->flags & attrPermissions))
            result->longname = terminatedCopy(longName);
        if (result->flags & attrSize)
            result->size = u64();
        if (result->flags & attrOwner) {
            result->uid = u32();
            result->gid = u32();
        }
        if (result->flags & attrPermissions)
            result->permissions = u32();
        if (result->flags & attrTimes) {
            result->atime = u32();
            result->mtime = u32();
        }
        if (result->flags & attrExtended) {
            // The count comes from the server. Testing m_ok ends the loop as soon as the data runs
            // out, however large the count is.
            for (quint32 count = u32(); m_ok && count > 0; --count) {
                string();
                string();
            }
        }
        // An entry is returned even when the data ended inside it; the caller must check ok() and
        // free it in either case.
        return result;
    }

private:
    static char *terminatedCopy(QByteArrayView text)
    {
        auto *copy = static_cast<char *>(std::malloc(std::size_t(text.size()) + 1));
        // An empty view may have a null data pointer, which memcpy must not be given even for zero
        // bytes.
        if (!text.isEmpty())
            std::memcpy(copy, text.data(), std::size_t(text.size()));
        copy[text.size()] = '\0';
        return copy;
    }

    // Consumes count bytes or, if fewer remain, marks the reader as failed and leaves the offset
    // alone. Comparing with the remainder, rather than adding count to the offset, cannot overflow
    // for a huge length from the server.
    bool take(quint64 count)
    {
        if (!m_ok || count > quint64(m_data.size() - m_offset))
            return m_ok = false;
        m_offset += qsizetype(count);
        return true;
    }

    QByteArray m_data; // held, not referred to: implicitly shared, and a temporary may be given
    qsizetype m_offset = 0;
    bool m_ok = true;
};

// Ends in a colon because failWithStatus puts the text of the status code after it.
QString folderFailure(const QByteArray &path)
{
    return QCoreApplication::translate("SSHConnection", "The folder %1 could not be read:")
        .arg(NativeNames::displayed(NativeNames::decode(path)));
}

// The first failure met while answers were still due; thrown once they have all come.
struct PendingFailure {
    QString what;
    int status = 0;
};

} // namespace

SFTPPipeline::SFTPPipeline(SFTPPipelineContext context, ssh_channel_struct *channel)
    : m_context(std::move(context))
    , m_channel(channel)
{
    // The destructor does not run for an object whose constructor threw, so the channel taken over
    // is freed here.
    try {
        agreeOnVersion();
    } catch (...) {
        ssh_channel_free(m_channel);
        throw;
    }
}

// Must come before any other message. The init message has length 5: one byte of type and four of
// version.
void SFTPPipeline::agreeOnVersion()
{
    const QString failure = QCoreApplication::translate("SSHConnection", "The SFTP channel could not be opened.");
    QByteArray init;
    putU32(init, 5);
    init.append(char(fxpInit));
    putU32(init, 3);
    if (ssh_channel_write(m_channel, init.constData(), uint32_t(init.size())) != init.size())
        m_context.fail(failure);
    char header[5];
    readExactly(header, 5);
    const quint32 length = (quint32(uchar(header[0])) << 24) | (quint32(uchar(header[1])) << 16)
        | (quint32(uchar(header[2])) << 8) | uchar(header[3]);
    // The length counts the type byte already read, so 5 is the least that holds a type and a
    // version. The upper bound keeps a stray length from causing a huge allocation below.
    if (uchar(header[4]) != fxpVersion || length < 5 || length > longestMessage)
        malformed();
    QByteArray rest(qsizetype(length - 1), Qt::Uninitialized);
    readExactly(rest.data(), rest.size()); // the version and extensions: version 3 is all we use
}

SFTPPipeline::~SFTPPipeline()
{
    if (m_channel) {
        ssh_channel_close(m_channel);
        ssh_channel_free(m_channel);
    }
}

void SFTPPipeline::malformed()
{
    m_context.fail(QCoreApplication::translate("SSHConnection", "The server sent an answer that could not be read."));
    std::abort(); // fail never returns
}

// Fills the whole buffer or throws; one channel read may return only part of a message.
void SFTPPipeline::readExactly(char *into, qsizetype count)
{
    for (qsizetype got = 0; got < count;) {
        // The server sends its answers under Nagle's algorithm: one behind another waits for our
        // acknowledgement, which Linux would otherwise delay by 40 ms.
        const int on = 1;
        ::setsockopt(m_context.socket, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
        // Linux does not keep quick acknowledgement on for good, so the option is set again before
        // each read.
        const int read = ssh_channel_read(m_channel, into + got, uint32_t(count - got), 0);
        if (read == SSH_ERROR || (read == 0 && (ssh_channel_is_eof(m_channel) || ssh_channel_is_closed(m_channel))))
            m_context.fail(QCoreApplication::translate("SSHConnection", "The connection to the server was lost."));
        // A result of 0, or a negative one other than SSH_ERROR, is no progress here, and the loop
        // reads again.
        got += qMax(read, 0);
    }
}

// Frames a request and returns its id, under which the caller records it in its map. The length
// field leaves out its own four bytes: a payload of 8 bytes is announced as 13 and sent as 17.
quint32 SFTPPipeline::send(quint8 type, const QByteArray &payload)
{
    const quint32 id = m_nextId++;
    QByteArray message;
    message.reserve(payload.size() + 9);
    putU32(message, quint32(payload.size() + 5));
    message.append(char(type));
    putU32(message, id);
    message.append(payload);
    if (ssh_channel_write(m_channel, message.constData(), uint32_t(message.size())) != message.size())
        m_context.fail(QCoreApplication::translate("SSHConnection", "The connection to the server was lost."));
    return id;
}

// Reads one whole message of whatever type. The announced length covers the type and the id, so a
// length of 5 means an empty body and anything shorter cannot be valid.
SFTPPipeline::Packet SFTPPipeline::receive()
{
    char header[9];
    readExactly(header, 9);
    WireReader reader(QByteArray::fromRawData(header, 9));
    const quint32 length = reader.u32();
    if (length < 5 || length > longestMessage)
        malformed();
    Packet packet;
    packet.type = quint8(header[4]);
    const QByteArray idBytes = QByteArray::fromRawData(header + 5, 4);
    packet.id = WireReader(idBytes).u32();
    packet.body.resize(qsizetype(length - 5));
    readExactly(packet.body.data(), packet.body.size());
    return packet;
}

template<typename Request>
std::pair<SFTPPipeline::Packet, Request> SFTPPipeline::receiveAnswer(std::unordered_map<quint32, Request> &due)
{
    Packet answer = receive();
    const auto request = due.find(answer.id);
    if (request == due.end())
        malformed();
    // Copied out before the erase, which destroys the map's element.
    const Request asked = request->second;
    due.erase(request);
    return { std::move(answer), asked };
}

// A folder goes through open, repeated reads and close, with exactly one request due at a time, so
// the map never holds more than foldersInFlight entries. Reads of different folders interleave,
// but the entries of one folder keep the server's order.
void SFTPPipeline::listFolders(const std::vector<QByteArray> &paths,
    const std::function<void(std::size_t folder, sftp_attributes_struct *entry)> &found,
    const std::function<void(std::size_t folder)> &ended)
{
    enum class Step { open, read, close };
    struct Request {
        Step step;
        std::size_t folder;
    };
    std::unordered_map<quint32, Request> due;
    // Indexed like paths; a handle stays empty until its open has been answered.
    std::vector<QByteArray> handles(paths.size());
    std::optional<PendingFailure> failure;
    // A folder counts as open from the sending of its open request until that is refused or its
    // close is answered.
    std::size_t next = 0, open = 0;
    const auto readNext = [&](std::size_t folder) {
        QByteArray payload;
        putString(payload, handles[folder]);
        due.emplace(send(fxpReadDir, payload), Request { Step::read, folder });
    };
    const auto closeFolder = [&](std::size_t folder) {
        QByteArray payload;
        putString(payload, handles[folder]);
        due.emplace(send(fxpClose, payload), Request { Step::close, folder });
    };
    const auto fail = [&](std::size_t folder, int status) {
        if (!failure)
            failure = PendingFailure { folderFailure(paths[folder]), status };
    };
    for (;;) {
        // After a failure nothing new is opened, and the loop only drains what is due.
        while (!failure && open < foldersInFlight && next < paths.size()) {
            QByteArray payload;
            putString(payload, paths[next]);
            due.emplace(send(fxpOpenDir, payload), Request { Step::open, next });
            ++next;
            ++open;
        }
        if (due.empty())
            break;
        const auto [answer, asked] = receiveAnswer(due);
        WireReader reader(answer.body);
        if (asked.step == Step::close) {
            --open;
            continue;
        }
        if (answer.type == fxpStatus) {
            const quint32 status = reader.u32();
            // End of file is the normal end of a listing, reported once all the names have been
            // read.
            if (asked.step == Step::read && status == statusEndOfFile) {
                if (!failure)
                    ended(asked.folder);
                closeFolder(asked.folder);
                continue;
            }
            // OK is no valid reply to an open or a read and would make the failure look like
            // success, so it becomes a general failure. A status too short to read gives 0 and
            // ends the same way.
            fail(asked.folder, int(status == statusOk ? SSH_FX_FAILURE : status));
            // Only a folder that was opened has a handle to give back; a refused open just frees
            // its slot.
            if (asked.step == Step::read)
                closeFolder(asked.folder);
            else
                --open;
            continue;
        }
        if (asked.step == Step::open && answer.type == fxpHandle) {
            handles[asked.folder] = reader.string();
            if (!reader.ok())
                malformed();
            // The handle is closed even when another folder has failed meanwhile, so none stays
            // open on the server.
            if (failure)
                closeFolder(asked.folder);
            else
                readNext(asked.folder);
            continue;
        }
        if (asked.step != Step::read || answer.type != fxpName)
            malformed();
        for (quint32 count = reader.u32(); count > 0 && reader.ok(); --count) {
            sftp_attributes_struct *entry = reader.entry();
            // An entry cut short is never handed to found, so it is freed here.
            if (!reader.ok()) {
                sftp_attributes_free(entry);
                break;
            }
            if (!failure)
                found(asked.folder, entry);
            else
                sftp_attributes_free(entry);
        }
        if (!reader.ok())
            malformed();
        if (failure)
            closeFolder(asked.folder);
        else
            readNext(asked.folder);
    }
    if (failure)
        m_context.failWithStatus(failure->what, failure->status);
}

// Each file is sent as an open, then a write and a close together once the handle is known. An
// empty file skips the write.
void SFTPPipeline::createFiles(const std::vector<NewFile> &files)
{
    enum class Step { open, write, close };
    struct Request {
        Step step;
        std::size_t file;
    };
    std::unordered_map<quint32, Request> due;
    std::optional<PendingFailure> failure;
    std::size_t next = 0, open = 0;
    qint64 inFlight = 0;
    const auto created = [](const QByteArray &path) {
        return QCoreApplication::translate("SFTPTransfers", "The file %1 could not be created:")
            .arg(NativeNames::displayed(NativeNames::decode(path)));
    };
    const auto written = [](const QByteArray &path) {
        return QCoreApplication::translate("SFTPTransfers", "The file %1 could not be written:")
            .arg(NativeNames::displayed(NativeNames::decode(path)));
    };
    for (;;) {
        // A file's bytes count from its open on. With 700,000 in flight, a file of 400,000 waits,
        // as 1,100,000 exceeds 1,048,576. The test for 0 lets a file larger than the limit go
        // alone; without it the loop would end before sending it.
        while (!failure && open < filesInFlight && next < files.size()
            && (inFlight == 0 || inFlight + files[next].content.size() <= uploadBytesInFlight)) {
            QByteArray payload;
            putString(payload, files[next].path);
            putU32(payload, openWrite | openCreate | openExclusive);
            putU32(payload, attrPermissions);
            putU32(payload, files[next].permissions);
            due.emplace(send(fxpOpen, payload), Request { Step::open, next });
            inFlight += files[next].content.size();
            ++next;
            ++open;
        }
        if (due.empty())
            break;
        const auto [answer, asked] = receiveAnswer(due);
        const NewFile &file = files[asked.file];
        WireReader reader(answer.body);
        if (asked.step == Step::open && answer.type == fxpHandle) {
            const QByteArray handle = reader.string();
            if (!reader.ok())
                malformed();
            // The write and the close go out together: the server takes a handle's requests in
            // the order sent, and reports a failed write by its own status or the close's. A file
            // created after another failed is still written whole, never left empty.
            if (!file.content.isEmpty()) {
                QByteArray write;
                putString(write, handle);
                // The offset is a 64-bit field, written as two zero halves: the content starts at
                // the beginning of the file.
                putU32(write, 0);
                putU32(write, 0);
                putString(write, file.content);
                due.emplace(send(fxpWrite, write), Request { Step::write, asked.file });
            }
            QByteArray closing;
            putString(closing, handle);
            due.emplace(send(fxpClose, closing), Request { Step::close, asked.file });
            continue;
        }
        if (answer.type != fxpStatus)
            malformed();
        const quint32 status = reader.u32();
        if (!reader.ok())
            malformed();
        // A write's answer frees nothing, because the close sent behind it is still due and will
        // do so.
        if (asked.step != Step::write) {
            // An open that failed, or a close: the file's requests are done.
            --open;
            inFlight -= file.content.size();
        }
        // Later failures are dropped. When both the write and the close of a file fail, the status
        // that arrives first is the one reported.
        if (status != statusOk && !failure)
            failure
                = PendingFailure { asked.step == Step::open ? created(file.path) : written(file.path), int(status) };
    }
    if (failure)
        m_context.failWithStatus(failure->what, failure->status);
}
