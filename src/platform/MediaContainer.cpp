#include "platform/MediaContainer.h"

#include "platform/AppError.h"
#include "platform/FileAccess.h"
#include "platform/UniqueFd.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace MediaContainer {

namespace {

    using Head = std::array<unsigned char, 12>;

    // The file's bytes from `offset` on; none when it is shorter than that.
    std::optional<Head> headOf(const UniqueFd &file, qint64 offset = 0)
    {
        Head head {};
        ssize_t got = 0;
        do
            got = ::pread(file.get(), head.data(), head.size(), off_t(offset));
        while (got < 0 && errno == EINTR);
        if (got != ssize_t(head.size()))
            return std::nullopt;
        return head;
    }

    bool at(const Head &head, size_t offset, const char *bytes)
    {
        return std::equal(bytes, bytes + std::strlen(bytes), head.begin() + offset);
    }

    bool isVideoHead(const Head &head)
    {
        const bool isoMedia = at(head, 4, "ftyp") || at(head, 4, "moov") || at(head, 4, "mdat") || at(head, 4, "wide")
            || at(head, 4, "free") || at(head, 4, "skip") || at(head, 4, "pnot");
        const bool matroska = head[0] == 0x1A && head[1] == 0x45 && head[2] == 0xDF && head[3] == 0xA3;
        const bool riffVideo = at(head, 0, "RIFF") && at(head, 8, "AVI ");
        const bool mpegStream
            = head[0] == 0x00 && head[1] == 0x00 && head[2] == 0x01 && (head[3] == 0xBA || head[3] == 0xB3);
        const bool asf = head[0] == 0x30 && head[1] == 0x26 && head[2] == 0xB2 && head[3] == 0x75;
        return isoMedia || matroska || riffVideo || mpegStream || asf || at(head, 0, "OggS") || at(head, 0, "FLV");
    }

    bool isAudioHead(const Head &head)
    {
        // An MPEG audio frame (ADTS too) starts with eleven set bits.
        const bool mpegFrame = head[0] == 0xFF && (head[1] & 0xE0) == 0xE0;
        const bool wave = at(head, 0, "RIFF") && at(head, 8, "WAVE");
        const bool aiff = at(head, 0, "FORM") && (at(head, 8, "AIFF") || at(head, 8, "AIFC"));
        return mpegFrame || wave || aiff || at(head, 0, "fLaC");
    }

    // Where what an ID3v2 tag is put before ends: "ID3", two version bytes, the flags, then the
    // size of the rest in four bytes of seven bits; a footer of 10 bytes follows when flag 0x10 says
    // so. None when the head is no such tag.
    std::optional<qint64> endOfID3Tag(const Head &head)
    {
        if (!at(head, 0, "ID3") || head[3] == 0xFF || head[4] == 0xFF)
            return std::nullopt;
        qint64 size = 0;
        for (size_t index = 6; index < 10; ++index) {
            if (head[index] & 0x80)
                return std::nullopt;
            size = size << 7 | head[index];
        }
        return 10 + size + (head[5] & 0x10 ? 10 : 0);
    }

} // namespace

bool startsAsVideo(const UniqueFd &file)
{
    const std::optional<Head> head = headOf(file);
    return head && isVideoHead(*head);
}

bool startsAsAudioOrVideo(const UniqueFd &file)
{
    std::optional<Head> head = headOf(file);
    // The player skips a tag and finds the format of what follows, a playlist as readily as a song.
    if (const std::optional<qint64> tagEnd = head ? endOfID3Tag(*head) : std::nullopt)
        head = headOf(file, *tagEnd);
    return head && (isVideoHead(*head) || isAudioHead(*head));
}

UniqueFd openPlayableFile(const QString &path)
{
    try {
        UniqueFd file = FileAccess::openForReading(path);
        return startsAsAudioOrVideo(file) ? std::move(file) : UniqueFd();
    } catch (const AppError &) {
        return {};
    }
}

} // namespace MediaContainer
