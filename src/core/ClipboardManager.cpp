#include "core/ClipboardManager.h"

#include "platform/ClipboardPaste.h"
#include "platform/NativeNames.h"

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
        // The URLs carry each name's own bytes, which other programs resolve.
        QByteArrayList fileURLs;
        QStringList paths;
        for (const QUrl &url : local) {
            const QString path = url.toLocalFile();
            fileURLs << NativeNames::fileURL(path);
            paths << NativeNames::displayed(path);
        }
        data->setData(QStringLiteral("text/uri-list"), fileURLs.join("\r\n") + "\r\n");
        data->setData(QStringLiteral("x-special/gnome-copied-files"),
            (isCut ? QByteArrayLiteral("cut\n") : QByteArrayLiteral("copy\n")) + fileURLs.join('\n'));
        data->setText(paths.join(QLatin1Char('\n')));
        // KDE's programs read a cut from their own marker, not from GNOME's list; a copy leaves it out.
        if (isCut)
            data->setData(QStringLiteral("application/x-kde-cutselection"), QByteArrayLiteral("1"));
    }
    data->setData(QString::fromLatin1(tokenMimeType), token);
    QGuiApplication::clipboard()->setMimeData(data);

    m_urls = urls;
    m_isCut = isCut;
    m_token = token;
}

namespace {

// Qt's clear() drops only what this process owns; an X11 selection another program holds stays.
// Owning it with nothing in it empties it whoever held it.
void emptySystemClipboard()
{
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
}

} // namespace

void ClipboardManager::clearAfterCutPaste()
{
    if (m_isCut && isPasteboardCurrent())
        emptySystemClipboard();
    m_urls.clear();
    m_isCut = false;
}

void ClipboardManager::clearSystemCut(const QList<QUrl> &files)
{
    const ClipboardPaste held = ClipboardPaste::read(QGuiApplication::clipboard()->mimeData());
    if (held.isCut && held.files == files)
        emptySystemClipboard();
}

bool ClipboardManager::isPasteboardCurrent() const
{
    if (m_token.isEmpty())
        return false;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->data(QString::fromLatin1(tokenMimeType)) == m_token;
}

#include "moc_ClipboardManager.cpp"
