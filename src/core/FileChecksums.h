#pragma once

#include "core/ChecksumAlgorithm.h"

#include <QMap>
#include <QString>
#include <QUrl>

// The checksums of one file; the file's URL is the record's identity.
struct FileChecksums {
    QUrl url;
    QMap<ChecksumAlgorithm, QString> values; // lower-case hex digest text by algorithm

    // The digest text of `algorithm`, empty when it is missing.
    QString value(ChecksumAlgorithm algorithm) const { return values.value(algorithm); }

    friend bool operator==(const FileChecksums &, const FileChecksums &) = default;
};
