/*
 * Maps each digest to its label; with no default case, compilers can warn when a new enumerator is
 * left out.
 */
#include "core/ChecksumAlgorithm.h"

QString title(ChecksumAlgorithm algorithm)
{
    switch (algorithm) {
    case ChecksumAlgorithm::md5:
        return QStringLiteral("MD5");
    case ChecksumAlgorithm::sha1:
        return QStringLiteral("SHA-1");
    case ChecksumAlgorithm::sha256:
        return QStringLiteral("SHA-256");
    case ChecksumAlgorithm::sha512:
        return QStringLiteral("SHA-512");
    }
    return {};
}
