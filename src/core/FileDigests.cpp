/*
 * Computes hex digests of local files with OpenSSL's EVP interface, in two ways. The one-shot
 * functions hand a list of algorithm names to a shared read loop, which runs one hasher per name
 * and returns the texts in the same order, so callers match digests to algorithms by position. The
 * SHA-256 stream instead keeps its context between calls and takes bytes from memory or from a
 * range of a file. OpenSSL failures surface as AppError, stop requests as CancelledError.
 */
#include "core/FileDigests.h"

#include "platform/AppError.h"
#include "platform/CancelledError.h"
#include "platform/FileAccess.h"

#include <QCoreApplication>
#include <QUrl>

#include <openssl/evp.h>

#include <fcntl.h>
#include <limits>
#include <memory>
#include <span>
#include <unistd.h>
#include <vector>

namespace {

struct MessageDigestFree {
    void operator()(EVP_MD *digest) const { EVP_MD_free(digest); }
};
struct DigestContextFree {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

[[noreturn]] void throwDigestFailure()
{
    throw AppError(QCoreApplication::translate("FileDigests", "The checksum could not be computed."));
}

// One incremental hasher of OpenSSL's EVP interface. The algorithm is fetched explicitly once per
// hasher, so no per-update lookup happens in the hot loop.
class Hasher {
public:
    explicit Hasher(const char *name)
        : m_digest(EVP_MD_fetch(nullptr, name, nullptr))
        , m_context(EVP_MD_CTX_new())
    {
        // The members are built before this check, so when it throws, whichever of the two was
        // obtained is still released.
        if (!m_digest || !m_context || EVP_DigestInit_ex2(m_context.get(), m_digest.get(), nullptr) != 1)
            throwDigestFailure();
    }

    void update(const char *data, std::size_t size)
    {
        if (EVP_DigestUpdate(m_context.get(), data, size) != 1)
            throwDigestFailure();
    }

    // Ends the hasher: a finalised context takes no more updates without a new init, so this is
    // called once, after the last chunk.
    QString finalHexText()
    {
        // Room for the longest digest OpenSSL can give; `size` receives the real length, for
        // SHA-256 32 bytes and so 64 hex digits.
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        if (EVP_DigestFinal_ex(m_context.get(), digest, &size) != 1)
            throwDigestFailure();
        return hexDigestString(QByteArrayView(digest, size));
    }

private:
    std::unique_ptr<EVP_MD, MessageDigestFree> m_digest;
    std::unique_ptr<EVP_MD_CTX, DigestContextFree> m_context;
};

// The one streaming pass: opens the file, then before every read checks for a stop, and feeds each
// chunk of the first `limit` bytes to every hasher in order. Returns the digest texts in the order
// of `names`.
std::vector<QString> digestFile(const QUrl &url, std::span<const char *const> names, std::stop_token stop,
    qint64 limit = std::numeric_limits<qint64>::max())
{
    if (!url.isLocalFile())
        throw AppError(QCoreApplication::translate("FileDigests", "“%1” is not a local file.")
                           .arg(url.toDisplayString(QUrl::PreferLocalFile)));
    const QString path = url.toLocalFile();
    const UniqueFd file = FileAccess::openForReading(path);
    ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    qint64 left = limit;

    std::vector<Hasher> hashers;
    hashers.reserve(names.size());
    for (const char *name : names)
        hashers.emplace_back(name);

    // Left uninitialised, since each round hashes only the `count` bytes just read into it.
    const auto buffer = std::make_unique_for_overwrite<char[]>(digestChunkSize);
    while (left > 0) {
        if (stop.stop_requested())
            throw CancelledError();
        // Asks for a chunk or for what is left, whichever is smaller: with a limit of 1,500,000
        // bytes the first read asks for 1,048,576 and, after a full read, the second for 451,424.
        const std::size_t count
            = FileAccess::readChunk(file, buffer.get(), std::size_t(std::min<qint64>(digestChunkSize, left)), path);
        // Zero is taken as the end of the file, so a file shorter than the limit is hashed whole,
        // without an error.
        if (count == 0)
            break;
        left -= qint64(count);
        for (Hasher &hasher : hashers)
            hasher.update(buffer.get(), count);
    }

    std::vector<QString> texts;
    texts.reserve(hashers.size());
    for (Hasher &hasher : hashers)
        texts.push_back(hasher.finalHexText());
    return texts;
}

} // namespace

FileChecksums computeFileChecksums(const QUrl &url, std::stop_token stop)
{
    // Must stay in the order of `allChecksumAlgorithms` and be no shorter: the loop below pairs
    // digest and algorithm by index alone.
    static constexpr const char *names[] = { "MD5", "SHA1", "SHA256", "SHA512" };
    const std::vector<QString> texts = digestFile(url, names, std::move(stop));
    FileChecksums checksums { url, {} };
    for (std::size_t i = 0; i < allChecksumAlgorithms.size(); ++i)
        checksums.values.insert(allChecksumAlgorithms[i], texts[i]);
    return checksums;
}

QString sha256HexDigest(const QUrl &url, std::stop_token stop)
{
    static constexpr const char *names[] = { "SHA256" };
    return digestFile(url, names, std::move(stop)).front();
}

// A `byteCount` of zero gives the SHA-256 of empty input, though the file must still open.
QString sha256HexDigestOfStart(const QUrl &url, qint64 byteCount, std::stop_token stop)
{
    static constexpr const char *names[] = { "SHA256" };
    return digestFile(url, names, std::move(stop), byteCount).front();
}

QString hexDigestString(QByteArrayView digest)
{
    return QString::fromLatin1(digest.toByteArray().toHex());
}

// Defined here because the header only forward-declares the context type and does not include
// OpenSSL.
void Sha256Stream::ContextFree::operator()(evp_md_ctx_st *context) const
{
    EVP_MD_CTX_free(context);
}

Sha256Stream::Sha256Stream() = default;

// The static digest is initialised under the language's guard for local statics, so streams on
// different threads may get here together.
evp_md_ctx_st *Sha256Stream::context()
{
    // Made on first use: a scan keeps a stream per file, most of them never fed.
    if (!m_context) {
        // Fetched once: a fetch per stream would take OpenSSL's store lock once per file.
        static const std::unique_ptr<EVP_MD, MessageDigestFree> sha256(EVP_MD_fetch(nullptr, "SHA256", nullptr));
        m_context.reset(EVP_MD_CTX_new());
        if (!sha256 || !m_context || EVP_DigestInit_ex2(m_context.get(), sha256.get(), nullptr) != 1)
            throwDigestFailure();
    }
    return m_context.get();
}

void Sha256Stream::update(const char *data, std::size_t size)
{
    if (EVP_DigestUpdate(context(), data, size) != 1)
        throwDigestFailure();
}

// Finalising ends a context, so it is done on a copy and the stream's own state stays open. A
// stream that was never fed is set up here and gives the digest of empty input.
QString Sha256Stream::hexDigest()
{
    const std::unique_ptr<EVP_MD_CTX, DigestContextFree> copy(EVP_MD_CTX_new());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!copy || EVP_MD_CTX_copy_ex(copy.get(), context()) != 1 || EVP_DigestFinal_ex(copy.get(), digest, &size) != 1)
        throwDigestFailure();
    return hexDigestString(QByteArrayView(digest, size));
}

qint64 Sha256Stream::updateFromFile(const QString &path, qint64 offset, qint64 byteCount, std::stop_token stop)
{
    // Checked ahead of opening, so a stop counts even when `byteCount` is zero and the loop never
    // runs.
    if (stop.stop_requested())
        throw CancelledError();
    const UniqueFd file = FileAccess::openForReading(path);
    // Seeking past the end is no error: the first read then finds nothing and the result is 0.
    if (offset > 0 && ::lseek(file.get(), offset, SEEK_SET) < 0)
        throwDigestFailure();
    ::posix_fadvise(file.get(), offset, 0, POSIX_FADV_SEQUENTIAL);
    // One buffer per thread: thousands of small files would otherwise map and unmap one each.
    thread_local const auto buffer = std::make_unique_for_overwrite<char[]>(digestChunkSize);
    qint64 fed = 0;
    while (fed < byteCount) {
        if (stop.stop_requested())
            throw CancelledError();
        const std::size_t count = FileAccess::readChunk(
            file, buffer.get(), std::size_t(std::min<qint64>(digestChunkSize, byteCount - fed)), path);
        if (count == 0)
            break;
        update(buffer.get(), count);
        fed += qint64(count);
    }
    // A caller can go on from `offset` plus this count. With offset 4,096, `byteCount` 8,192 and a
    // file of 10,000 bytes it is 5,904.
    return fed;
}
