#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QUrl>

// The in-application file clipboard: what the app last copied or cut, and whether the system
// clipboard still holds it. Every copy or cut puts a new random token on the clipboard beside
// the files; the clipboard is still the app's own while it carries that token, so anything
// another program (or a later write of the app itself) put there since makes it stale. Memory
// only. GUI thread only.
class ClipboardManager : public QObject {
    Q_OBJECT

public:
    static constexpr const char *tokenMimeType = "application/x-corvalent-clipboard-token";

    explicit ClipboardManager(QObject *parent = nullptr);
    static ClipboardManager &shared();

    // Puts the items on the system clipboard (the local ones as text/uri-list,
    // x-special/gnome-copied-files, KDE's cut marker for a cut and their paths as text, remote ones
    // not at all; always the token) and remembers them all. An empty list changes nothing.
    void copy(const QList<QUrl> &urls);
    void cut(const QList<QUrl> &urls);
    // When a paste of the app's cut items starts moving them: they are leaving their place, so the
    // in-app clipboard forgets them and the system clipboard is emptied while it still holds that
    // cut, as the desktop's file managers do after a cut is pasted.
    void clearAfterCutPaste();
    // The same for a cut another program put there: the system clipboard is emptied while it still
    // lists `files` as cut (something copied since stays).
    void clearSystemCut(const QList<QUrl> &files);

    const QList<QUrl> &urls() const { return m_urls; }
    bool isCut() const { return m_isCut; }
    bool hasItems() const { return !m_urls.isEmpty(); }
    bool isPasteboardCurrent() const;

private:
    void put(const QList<QUrl> &urls, bool isCut);

    QList<QUrl> m_urls;
    bool m_isCut = false;
    QByteArray m_token;
};
