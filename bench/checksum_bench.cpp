// Prints the digests of one file as the product computes them, for bench/run to time against the
// reference tools: "sha256 FILE" gives the one SHA-256 pass, "all FILE" the four-digest pass.
#include "core/FileDigests.h"
#include "platform/AppError.h"

#include <QUrl>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "sha256") != 0 && std::strcmp(argv[1], "all") != 0)) {
        std::fprintf(stderr, "usage: %s sha256|all FILE\n", argv[0]);
        return 2;
    }
    const QUrl url = QUrl::fromLocalFile(QString::fromLocal8Bit(argv[2]));
    try {
        if (std::strcmp(argv[1], "sha256") == 0) {
            std::printf("%s\n", qPrintable(sha256HexDigest(url)));
        } else {
            const FileChecksums checksums = computeFileChecksums(url);
            for (const ChecksumAlgorithm algorithm : allChecksumAlgorithms)
                std::printf("%s\n", qPrintable(checksums.value(algorithm)));
        }
    } catch (const AppError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
