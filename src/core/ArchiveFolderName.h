#pragma once

#include <QString>

// The name of the folder an archive is extracted into, beside it: the archive's name less its
// archive suffix. A compressed tar loses both parts (".tar.gz", ".tar.bz2", ".tar.xz", ".tar.zst",
// ".tar.lz", ".tar.lzma", in any letter case: "tool-1.2.tar.gz" gives "tool-1.2"); any other name
// loses its last extension ("photos.zip" gives "photos", "a.tgz" gives "a"). A name without an
// extension stays as it is; a name that is nothing but the suffix (".tar.gz") loses only the last
// extension (".tar"), never becoming empty.
QString extractionFolderName(const QString &archiveName);
