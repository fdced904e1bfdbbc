#pragma once

#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

// Downloads a pasted web address into a request folder of its own inside "Corvalent-Paste" and
// gives the file, named after the server's suggestion (Content-Disposition), else the address's
// last path component, cleaned by downloadFileName with the fallback "Download". The body is
// written as it arrives into a file created O_EXCL|O_NOFOLLOW (mode 0600 while it grows, the
// user's usual file mode once complete), so memory stays flat whatever the size. Redirects are
// followed only when they are no less safe (never https to http); TLS errors are never ignored.
// `idleLimit`: the download fails when nothing arrives for that long. On any failure the request
// folder is removed and AppError is thrown with the network's description. GUI thread.
QCoro::Task<QUrl> downloadToPasteFolder(
    QNetworkAccessManager &network, QUrl address, std::chrono::milliseconds idleLimit);

// The file name a Content-Disposition value suggests ("filename*" before "filename"), as sent,
// even when empty; none when it has no file name at all.
std::optional<QString> suggestedFileName(const QByteArray &contentDisposition);
