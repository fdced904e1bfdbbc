#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

class QMimeData;

// What a paste can take from what another program (or the app) put on the system clipboard, in
// the order of preference: local files (text/uri-list, else x-special/gnome-copied-files), an
// image (PNG bytes as they are, else any image format Qt decodes, converted to PNG), else text that
// is an http or https address. Only the first kind found counts. Files are a cut, to be moved,
// when GNOME's list begins with "cut" or KDE's marker (application/x-kde-cutselection) says "1".
struct ClipboardPaste {
    enum class Kind { nothing, files, image, webAddress };

    Kind kind = Kind::nothing;
    QList<QUrl> files; // local file URLs, in clipboard order
    bool isCut = false; // of files only
    QByteArray png;
    QUrl address;

    // Pure over `data` (none gives nothing); decoding a non-PNG image costs one decode and one
    // PNG encode.
    static ClipboardPaste read(const QMimeData *data);
    // The local file URLs of `data` alone, as for `files`: text/uri-list, else GNOME's list; any
    // other scheme is left out.
    static QList<QUrl> localFiles(const QMimeData *data);
    // Whether `localFiles` would find any: asked at every move of a drag, so it stops at the first
    // local file instead of reading a list of thousands whole.
    static bool carriesLocalFiles(const QMimeData *data);
    // Whether the program that put them there marked the files as cut.
    static bool marksCut(const QMimeData *data);
};
