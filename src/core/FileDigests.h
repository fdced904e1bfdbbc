#pragma once

#include "core/FileChecksums.h"

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <memory>
#include <stop_token>

class QUrl;

// Digests of local files, computed in one streaming pass.
//
// The file is read once, in chunks of `digestChunkSize`, whatever the number of digests; memory
// stays at one chunk and the hasher states. Both functions block their thread for the whole read,
// so callers run them on the thread pool, never on the GUI thread. Before every read, the first
// included, they look at `stop`: a stop requested before the call ends it before anything is read,
// one requested during the pass ends it after the chunk in hand. Any number of calls may run at
// once; there is no shared state.
//
// Errors: AppError when the URL is not a local file, or the file cannot be opened or read (a
// folder, a pipe, a device or a socket is refused at once, never waited on); CancelledError on a
// stop. No partial result is ever returned.

inline constexpr qsizetype digestChunkSize = 1024 * 1024;

// MD5, SHA-1, SHA-256 and SHA-512 of the file at `url`, all four filled in.
FileChecksums computeFileChecksums(const QUrl &url, std::stop_token stop = {});

// The SHA-256 of the file at `url` as 64 lower-case hex digits.
QString sha256HexDigest(const QUrl &url, std::stop_token stop = {});

// The same of no more than the first `byteCount` bytes of the file.
QString sha256HexDigestOfStart(const QUrl &url, qint64 byteCount, std::stop_token stop = {});

// Every byte of `digest` as two lower-case hex digits, with no separator.
QString hexDigestString(QByteArrayView digest);

struct evp_md_ctx_st;

// A SHA-256 fed in parts, possibly from one thread and then another (never two at once); its
// state is a few hundred bytes. `hexDigest` leaves the stream open to more bytes, so the digest of
// a file's start can be taken on its own and the whole file's later without reading the start
// again. The hasher is set up on first use, so unused streams cost nothing but their size.
class Sha256Stream {
public:
    Sha256Stream();

    void update(const char *data, std::size_t size);
    // The digest of every byte fed so far, as 64 lower-case hex digits.
    QString hexDigest();

    // Feeds the bytes of the local file at `path` from `offset` on, no more than `byteCount` of
    // them, in reads of `digestChunkSize`; returns how many it fed (fewer at the end of the file).
    // Errors and stops as for the functions above; after one the stream is of no further use.
    qint64 updateFromFile(const QString &path, qint64 offset, qint64 byteCount, std::stop_token stop = {});

private:
    evp_md_ctx_st *context();

    struct ContextFree {
        void operator()(evp_md_ctx_st *context) const;
    };
    std::unique_ptr<evp_md_ctx_st, ContextFree> m_context;
};
