#pragma once

#include <QString>

#include <array>

// The digests the checksum tool shows, in the order of display and of copied text.
enum class ChecksumAlgorithm { md5, sha1, sha256, sha512 };

inline constexpr std::array<ChecksumAlgorithm, 4> allChecksumAlgorithms { ChecksumAlgorithm::md5,
    ChecksumAlgorithm::sha1, ChecksumAlgorithm::sha256, ChecksumAlgorithm::sha512 };

// "MD5", "SHA-1", "SHA-256" or "SHA-512": names of standards, the same in every language.
QString title(ChecksumAlgorithm algorithm);
