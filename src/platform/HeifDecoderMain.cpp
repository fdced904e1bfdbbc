// The HEIF and AVIF decoder's own process (see HeifDecoder.h): libheif in a process whose memory is
// held to a ceiling and which its parent ends at a time limit, so a hostile file costs a process at
// worst, never the application.
//   corvalent-heif-decoder MAX_PIXEL_SIZE BYTE_LIMIT
// decodes the primary picture of the file open as its standard input and writes one answer
// (HeifDecoderAnswer.h) to its standard output: the picture scaled down to fit MAX_PIXEL_SIZE
// on both sides, or whole when it is 0 and its pixels take at most BYTE_LIMIT bytes.
#include "platform/HeifDecoderAnswer.h"
#include "platform/HelperProgramAnswer.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The largest picture decoded: beyond the 48 and 50 megapixel photos of phones and their
// panoramas, with room to spare. The side limit is libheif's own, and also bounds each tile.
constexpr int heifSideLimit = 16384;
constexpr int64_t heifPixelLimit = int64_t(128) * 1024 * 1024;
// The memory the process may take: what libheif needs before any picture (its libraries, the
// file's boxes, and a stack for each decoder thread, one per processor for AVIF), then so much per
// pixel of the picture. An 8-bit photo peaks at about 8 bytes a pixel (decoder planes, the RGBA
// picture); 10-bit and 4:4:4 pictures take more.
constexpr rlim_t heifBaseMemory = rlim_t(48) * 1024 * 1024;
constexpr rlim_t heifThreadMemory = rlim_t(2) * 1024 * 1024;
constexpr rlim_t heifMemoryPerPixel = 16;

struct ContextRelease {
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease {
    void operator()(heif_image *image) const { heif_image_release(image); }
};
struct OptionsRelease {
    void operator()(heif_decoding_options *options) const { heif_decoding_options_free(options); }
};

int answer(HeifDecoderAnswer::Status status)
{
    HeifDecoderAnswer header;
    header.status = status;
    return HelperProgram::writeAnswer(&header, sizeof header) ? 0 : 1;
}

// Interleaved 8-bit RGBA rows.
struct Pixels {
    const uint8_t *data = nullptr;
    int width = 0;
    int height = 0;
    size_t stride = 0;
};

// Where each of `sourceSize` source columns (or rows) goes when `targetSize` targets average them:
// its first target and that target's weight out of 256; the rest of its 256 goes to the next one.
struct Spread {
    std::vector<int> first;
    std::vector<uint32_t> weight;
    std::vector<uint64_t> total; // the weights each target received
};

Spread spreadOver(int sourceSize, int targetSize)
{
    Spread spread { std::vector<int>(size_t(sourceSize)), std::vector<uint32_t>(size_t(sourceSize)),
        std::vector<uint64_t>(size_t(targetSize)) };
    const double per = double(sourceSize) / targetSize;
    for (int index = 0; index < sourceSize; ++index) {
        const int target = std::min(targetSize - 1, int(index / per));
        const double share = std::clamp((target + 1) * per - index, 0.0, 1.0);
        const uint32_t weight = target + 1 < targetSize ? uint32_t(share * 256 + 0.5) : 256;
        spread.first[size_t(index)] = target;
        spread.weight[size_t(index)] = weight;
        spread.total[size_t(target)] += weight;
        if (weight < 256)
            spread.total[size_t(target) + 1] += 256 - weight;
    }
    return spread;
}

// `source` scaled down to `width` × `height` by averaging the source area under each pixel, in
// one pass over the source rows with integer weights: each source pixel adds to the one or two
// target pixels it overlaps. With alpha, colours are weighted by it, so a transparent pixel's
// colour does not bleed into its neighbours.
template<bool withAlpha> std::vector<uint8_t> areaAveraged(const Pixels &source, int width, int height)
{
    const Spread columns = spreadOver(source.width, width);
    const Spread rows = spreadOver(source.height, height);
    std::vector<uint64_t> row(size_t(width) * 4);
    std::vector<uint64_t> sums(size_t(width) * 4 * 2); // the current target row and the next
    std::vector<uint8_t> target(size_t(width) * size_t(height) * 4);
    int current = 0;
    const auto finish = [&](int targetRow) {
        for (int x = 0; x < width; ++x) {
            const uint64_t *pixel = &sums[size_t(x) * 4];
            uint8_t *out = &target[(size_t(targetRow) * width + size_t(x)) * 4];
            const uint64_t area = columns.total[size_t(x)] * rows.total[size_t(targetRow)];
            // Weighted by alpha, the colours divide by the alpha's sum; without, by the area.
            const uint64_t divisor = withAlpha ? pixel[3] : area;
            for (int channel = 0; channel < 3; ++channel)
                out[channel] = uint8_t(divisor ? (pixel[channel] + divisor / 2) / divisor : 0);
            out[3] = withAlpha ? uint8_t((pixel[3] + area / 2) / area) : 255;
        }
        std::copy(sums.begin() + width * 4, sums.end(), sums.begin());
        std::fill(sums.begin() + width * 4, sums.end(), 0);
    };
    for (int y = 0; y < source.height; ++y) {
        const int targetRow = rows.first[size_t(y)];
        while (current < targetRow)
            finish(current++);
        std::fill(row.begin(), row.end(), 0);
        const uint8_t *in = source.data + size_t(y) * source.stride;
        for (int x = 0; x < source.width; ++x, in += 4) {
            const uint64_t alpha = withAlpha ? in[3] : 1;
            const uint64_t values[4] = { in[0] * alpha, in[1] * alpha, in[2] * alpha, alpha };
            const uint32_t weight = columns.weight[size_t(x)];
            uint64_t *first = &row[size_t(columns.first[size_t(x)]) * 4];
            for (int channel = 0; channel < (withAlpha ? 4 : 3); ++channel)
                first[channel] += values[channel] * weight;
            if (weight < 256) {
                for (int channel = 0; channel < (withAlpha ? 4 : 3); ++channel)
                    first[4 + channel] += values[channel] * (256 - weight);
            }
        }
        const uint32_t weight = rows.weight[size_t(y)];
        for (size_t index = 0; index < row.size(); ++index) {
            sums[index] += row[index] * weight;
            if (weight < 256)
                sums[row.size() + index] += row[index] * (256 - weight);
        }
    }
    while (current < height)
        finish(current++);
    return target;
}

// The data limit counts the heap and private mappings (not the address space, which the
// decoder's threads reserve in large arenas they never use).
void limitMemory(rlim_t soft, rlim_t hard)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's shadow memory is a private mapping of terabytes: any limit stops it at once.
    (void)soft;
    (void)hard;
#else
    const rlimit limit { soft, hard };
    if (::setrlimit(RLIMIT_DATA, &limit) != 0)
        std::exit(2);
#endif
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const long maxPixelSize = std::strtol(argv[1], nullptr, 10);
    const long long byteLimit = std::strtoll(argv[2], nullptr, 10);
    if (maxPixelSize < 0 || byteLimit <= 0)
        return 2;
    const rlimit noCore { 0, 0 };
    ::setrlimit(RLIMIT_CORE, &noCore);
    // Thread stacks count against the limit: the decoders' threads get 2 MiB, not the usual 8.
    pthread_attr_t threads;
    pthread_attr_init(&threads);
    pthread_attr_setstacksize(&threads, heifThreadMemory);
    pthread_setattr_default_np(&threads);
    const rlim_t base = heifBaseMemory + heifThreadMemory * rlim_t(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
    limitMemory(base, base + heifMemoryPerPixel * rlim_t(heifPixelLimit));

    heif_init(nullptr);
    const std::unique_ptr<heif_context, ContextRelease> context(heif_context_alloc());
    heif_context_set_maximum_image_size_limit(context.get(), heifSideLimit);
    // The file checked by the parent is the file read: its descriptor's own name.
    if (heif_context_read_from_file(context.get(), "/proc/self/fd/0", nullptr).code != heif_error_Ok)
        return answer(HeifDecoderAnswer::undecodable);
    heif_image_handle *primary = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok)
        return answer(HeifDecoderAnswer::undecodable);
    const std::unique_ptr<heif_image_handle, HandleRelease> handle(primary);
    const int64_t width = heif_image_handle_get_width(primary);
    const int64_t height = heif_image_handle_get_height(primary);
    if (width <= 0 || height <= 0)
        return answer(HeifDecoderAnswer::undecodable);
    if (width * height > heifPixelLimit || (maxPixelSize == 0 && width * height * 4 > byteLimit))
        return answer(HeifDecoderAnswer::tooLarge);
    limitMemory(base + heifMemoryPerPixel * rlim_t(width * height), base + heifMemoryPerPixel * rlim_t(heifPixelLimit));

    const std::unique_ptr<heif_decoding_options, OptionsRelease> options(heif_decoding_options_alloc());
    options->convert_hdr_to_8bit = 1;
    heif_image *decoded = nullptr;
    if (heif_decode_image(primary, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options.get()).code
        != heif_error_Ok)
        return answer(HeifDecoderAnswer::undecodable);
    const std::unique_ptr<heif_image, ImageRelease> image(decoded);
    int stride = 0;
    const uint8_t *pixels = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    const int decodedWidth = heif_image_get_width(decoded, heif_channel_interleaved);
    const int decodedHeight = heif_image_get_height(decoded, heif_channel_interleaved);
    if (!pixels || decodedWidth <= 0 || decodedHeight <= 0)
        return answer(HeifDecoderAnswer::undecodable);
    if (maxPixelSize == 0 && int64_t(decodedWidth) * decodedHeight * 4 > byteLimit)
        return answer(HeifDecoderAnswer::tooLarge);
    const bool hasAlpha = heif_image_handle_has_alpha_channel(primary);
    const Pixels decodedPixels { pixels, decodedWidth, decodedHeight, size_t(stride) };
    std::vector<uint8_t> scaledPixels;
    Pixels picture = decodedPixels;
    if (maxPixelSize > 0 && (decodedWidth > maxPixelSize || decodedHeight > maxPixelSize)) {
        // The aspect kept, rounded, and at least one pixel each way.
        const double factor = double(maxPixelSize) / std::max(decodedWidth, decodedHeight);
        const int scaledWidth = std::max(1, int(decodedWidth * factor + 0.5));
        const int scaledHeight = std::max(1, int(decodedHeight * factor + 0.5));
        try {
            scaledPixels = hasAlpha ? areaAveraged<true>(decodedPixels, scaledWidth, scaledHeight)
                                    : areaAveraged<false>(decodedPixels, scaledWidth, scaledHeight);
        } catch (const std::bad_alloc &) {
            return answer(HeifDecoderAnswer::tooLarge);
        }
        picture = { scaledPixels.data(), scaledWidth, scaledHeight, size_t(scaledWidth) * 4 };
    }

    HeifDecoderAnswer header;
    header.status = HeifDecoderAnswer::decoded;
    header.width = std::uint32_t(picture.width);
    header.height = std::uint32_t(picture.height);
    header.fullWidth = std::uint32_t(decodedWidth);
    header.fullHeight = std::uint32_t(decodedHeight);
    header.hasAlpha = hasAlpha ? 1 : 0;
    if (!HelperProgram::writeAnswer(&header, sizeof header))
        return 1;
    for (int row = 0; row < picture.height; ++row) {
        if (!HelperProgram::writeAnswer(picture.data + size_t(row) * picture.stride, size_t(picture.width) * 4))
            return 1;
    }
    return 0;
}
