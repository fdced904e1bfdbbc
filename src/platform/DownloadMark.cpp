#include "platform/DownloadMark.h"

#include <QFile>

#include <sys/xattr.h>

namespace DownloadMark {

bool isMarked(const QString &path)
{
    if (path.isEmpty())
        return false;
    return ::getxattr(QFile::encodeName(path).constData(), attributeName, nullptr, 0) >= 0;
}

} // namespace DownloadMark
