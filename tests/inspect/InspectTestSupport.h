#pragma once

#include <QFile>
#include <QPushButton>
#include <QWidget>

// The push button of `sheet` showing `text`; none.
inline QPushButton *buttonTitled(const QWidget &sheet, const QString &text)
{
    for (QPushButton *each : sheet.findChildren<QPushButton *>()) {
        if (each->text() == text)
            return each;
    }
    return nullptr;
}

// The bytes this process has read through read(2) and its kind so far (/proc/self/io "rchar"):
// how far a pass over a file got.
inline qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar: "))
            return line.mid(7).toLongLong();
    }
    return -1;
}
