#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

class QUrl;

// Linux names are bytes, and not every name is UTF-8. A path text (QString) keeps such a name
// whole: each byte that is not part of valid UTF-8 stands as the lone low surrogate U+DC00 + byte
// (U+DC80..U+DCFF), which no decoded text ever holds alone. Every file-system call takes its path
// through `encode`, so the call names the very file that was listed; what the user reads goes
// through `displayed`.
namespace NativeNames {

// The path text of file-system bytes: UTF-8 decoded (a leading byte-order mark kept), each byte
// of an invalid sequence escaped as above.
QString decode(QByteArrayView bytes);

// The bytes a path text names: the inverse of `decode`. Text without escapes gives its UTF-8.
QByteArray encode(QStringView text);

// Whether `text` holds an escaped byte (the name is not UTF-8).
bool hasEscapes(QStringView text);

// `text` for reading: every escaped byte shown as U+FFFD.
QString displayed(QStringView text);

// `name` cut to at most `maximumBytes` bytes of its encoded form, never inside a character
// (nor between the halves of an escape-free surrogate pair).
QString cutToBytes(const QString &name, qsizetype maximumBytes);

// The file URL that other programs read for the path text `path`: its bytes percent-encoded, so a
// name that is not UTF-8 travels as its own bytes. (QUrl::fromLocalFile encodes the escapes
// themselves, which no other program can resolve; within the app either form round-trips.)
QByteArray fileURL(QStringView path);

// The path text of a file URL that another program wrote: its percent-encoded path gives the
// name's bytes. The inverse of `fileURL`.
QString pathOfFileURL(const QUrl &url);

// The longest name a Linux file system takes, in bytes.
inline constexpr qsizetype maximumNameBytes = 255;

} // namespace NativeNames
