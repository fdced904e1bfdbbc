/*
 * Converts between the bytes of file names and path text without losing bytes that are not UTF-8.
 * Decoding first tries the whole name and walks it byte by byte only after an error; encoding
 * turns each escape back into its byte. One test, isEscape, settles what counts as an escape for
 * encoding, display and cutting, and the URL functions build on the same two conversions.
 */
#include "platform/NativeNames.h"

#include <QStringDecoder>
#include <QUrl>

namespace {

constexpr char16_t escapeBase = 0xDC00;

bool isEscape(QStringView text, qsizetype i)
{
    const char16_t unit = text[i].unicode();
    if (unit < 0xDC80 || unit > 0xDCFF)
        return false;
    // After a high surrogate the unit is half of a real character: U+1F4A9 is D83D DCA9, and its
    // DCA9 is no escape.
    return i == 0 || !text[i - 1].isHighSurrogate();
}

bool isContinuation(uchar byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at `i`, or 0 when the byte there starts none.
qsizetype validSequenceLength(QByteArrayView bytes, qsizetype i)
{
    // Past the end this gives 0, which is no continuation byte, so a sequence cut short is invalid
    // without a check of its own.
    const auto at = [&](qsizetype k) { return i + k < bytes.size() ? uchar(bytes[i + k]) : uchar(0); };
    const uchar lead = at(0);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return isContinuation(at(1)) ? 2 : 0;
    // The second byte's range narrows for some leads, which rules out overlong forms and values
    // above U+10FFFF: E0 80 AF fails because 80 is below A0.
    uchar low = 0x80;
    uchar high = 0xBF;
    if (lead == 0xE0)
        low = 0xA0;
    else if (lead == 0xED)
        high = 0x9F; // no encoded surrogates
    else if (lead == 0xF0)
        low = 0x90;
    else if (lead == 0xF4)
        high = 0x8F;
    const uchar second = at(1);
    if (second < low || second > high)
        return 0;
    if (lead >= 0xE0 && lead <= 0xEF)
        return isContinuation(at(2)) ? 3 : 0;
    if (lead >= 0xF0 && lead <= 0xF4)
        return isContinuation(at(2)) && isContinuation(at(3)) ? 4 : 0;
    return 0;
}

qsizetype encodedLength(QStringView text, qsizetype i, qsizetype *units)
{
    const char16_t unit = text[i].unicode();
    *units = 1;
    // Escapes are tested first: by value they would count as three bytes, but `encode` writes one.
    if (isEscape(text, i) || unit < 0x80)
        return 1;
    if (unit < 0x800)
        return 2;
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        *units = 2;
        return 4;
    }
    return 3;
}

// What a path keeps unescaped in a URL besides the unreserved characters, as GLib's file URLs do.
constexpr char pathCharacters[] = "/!$&'()*+,;=:@";

// A leading byte-order mark is part of the name: it is kept, as QFile::decodeName keeps it.
QStringDecoder utf8Decoder()
{
    // Stateless, so an incomplete sequence at the end is an error instead of being held back for
    // more input.
    return QStringDecoder(
        QStringDecoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
}

} // namespace

namespace NativeNames {

QString decode(QByteArrayView bytes)
{
    QStringDecoder decoder = utf8Decoder();
    QString text = decoder(bytes);
    if (!decoder.hasError())
        return text;
    text.clear();
    text.reserve(bytes.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype length = validSequenceLength(bytes, i);
        if (length > 0) {
            i += length;
            continue;
        }
        // Flushes the valid run before the bad byte, then escapes that byte alone: 61 E9 62
        // becomes "a", U+DCE9, "b".
        text += utf8Decoder()(bytes.sliced(runStart, i - runStart));
        text += QChar(char16_t(escapeBase + uchar(bytes[i])));
        runStart = ++i;
    }
    text += utf8Decoder()(bytes.sliced(runStart));
    return text;
}

QByteArray encode(QStringView text)
{
    if (!hasEscapes(text))
        return text.toUtf8();
    QByteArray bytes;
    // Three bytes per unit is the most UTF-8 needs; a surrogate pair takes four for two units.
    bytes.reserve(text.size() * 3);
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isEscape(text, i))
            continue;
        bytes += text.sliced(runStart, i - runStart).toUtf8();
        bytes += char(text[i].unicode() - escapeBase);
        runStart = i + 1;
    }
    bytes += text.sliced(runStart).toUtf8();
    return bytes;
}

bool hasEscapes(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isEscape(text, i))
            return true;
    }
    return false;
}

QString displayed(QStringView text)
{
    QString shown = text.toString();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (isEscape(shown, i))
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

QString cutToBytes(const QString &name, qsizetype maximumBytes)
{
    qsizetype total = 0;
    for (qsizetype i = 0; i < name.size();) {
        qsizetype units = 1;
        total += encodedLength(name, i, &units);
        // "aé€" cut to 5 bytes: 1, then 3, then 6 is too many, so "aé" is left.
        if (total > maximumBytes)
            return name.left(i);
        i += units;
    }
    return name;
}

QByteArray fileURL(QStringView path)
{
    return QByteArrayLiteral("file://") + encode(path).toPercentEncoding(pathCharacters);
}

QString pathOfFileURL(const QUrl &url)
{
    // Taken fully encoded, the path is plain ASCII, and %E9 reaches `decode` as the byte E9.
    return decode(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

} // namespace NativeNames
