#pragma once

#include <cstdint>

// What the HEIF decoder's process writes to its standard output: this header, then, when the
// picture was decoded, its `width` × `height` pixels, 4 bytes each (red, green, blue, alpha; alpha
// 255 throughout unless `hasAlpha`), row after row with no padding. Both ends are built from one
// source tree, so the fields are in the machine's own byte order.
struct HeifDecoderAnswer {
    enum Status : std::uint32_t {
        decoded = 0,
        undecodable = 1, // damaged, truncated, refused by the decoder's own limits, or not HEIF at all
        tooLarge = 2, // a picture larger than the decoder takes, or than the caller may receive
    };

    static constexpr std::uint32_t expectedMagic = 0x31444843; // "CHD1"

    std::uint32_t magic = expectedMagic;
    std::uint32_t status = undecodable;
    std::uint32_t width = 0; // of the pixels that follow
    std::uint32_t height = 0;
    std::uint32_t fullWidth = 0; // of the whole picture, with the file's rotation and mirror applied
    std::uint32_t fullHeight = 0;
    std::uint32_t hasAlpha = 0;
};
