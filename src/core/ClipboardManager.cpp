#include "core/ClipboardManager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUuid>

ClipboardManager::ClipboardManager(QObject *parent)
    : QObject(parent)
{
}

ClipboardManager &ClipboardManager::shared()
{
    static ClipboardManager *instance = new ClipboardManager;
    return *instance;
}

void ClipboardManager::copy(const QList<QUrl> &urls)
{
    put(urls, false);
}

void ClipboardManager::cut(const QList<QUrl> &urls)
{
    put(urls, true);
}

void ClipboardManager::put(const QList<QUrl> &urls, bool isCut)
{
    if (urls.isEmpty())
        return;
    const QByteArray token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper();

    // Other programs only ever see local files: a server's items mean nothing to them, so copying
    // only remote items leaves the clipboard empty but for the token.
    QList<QUrl> local;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            local << url;
    }
    auto *data = new QMimeData;
    if (!local.isEmpty()) {
        data->setUrls(local);
        QByteArray gnome = isCut ? QByteArrayLiteral("cut") : QByteArrayLiteral("copy");
        QStringList paths;
        for (const QUrl &url : local) {
            gnome += '\n' + url.toEncoded();
            paths << url.toLocalFile();
        }
        data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
        data->setText(paths.join(QLatin1Char('\n')));
    }
    data->setData(QString::fromLatin1(tokenMimeType), token);
    QGuiApplication::clipboard()->setMimeData(data);

    m_urls = urls;
    m_isCut = isCut;
    m_token = token;
}

void ClipboardManager::clearAfterCutPaste()
{
    m_urls.clear();
    m_isCut = false;
}

bool ClipboardManager::isPasteboardCurrent() const
{
    if (m_token.isEmpty())
        return false;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->data(QString::fromLatin1(tokenMimeType)) == m_token;
}

#include "moc_ClipboardManager.cpp"
