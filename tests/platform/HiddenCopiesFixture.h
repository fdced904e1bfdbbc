#pragma once

#include "support/TestSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the tests of the next start's clearing share: the helper program that ends as a killed save
// (or a killed start) would, the records it leaves, and the texts the user is told.
namespace HiddenCopiesFixture {

// Runs the helper, which ends as a killed save would; gives whether it got that far.
bool endAbruptly(const QStringList &arguments);
// Runs the helper, which the system ends within a write (SIGXFSZ, files may not grow past a size
// given); gives whether it did.
bool endWithinAWrite(const QStringList &arguments);
// Runs the helper's clearing of the records of earlier runs, as another start would; gives what it
// told the user, or none when it did not end within a minute (it is then killed).
std::optional<QStringList> settleInAnotherStart();

QStringList records();
QString recordsPath(const QString &name);

// Old bytes unlike each other from block to block, so that a block in the wrong place shows.
QByteArray oldBytes(qsizetype size);
// `name` in `folder` holding `old`, with a second name "other.bin", so that a save writes it in
// place; gives its path.
QString layOutLinkedFile(
    const QString &folder, const QByteArray &old, const QString &name = QStringLiteral("data.bin"));
void writeInPlace(const QString &path, qint64 offset, const QByteArray &bytes);
QByteArray readWhole(const QString &path);

inline const QString keptName = QStringLiteral("data (before the interrupted save).bin");

QString putBack(const QString &path);
QString keptBeside(const QString &path, const QString &beside);
QString movedAndKept(const QString &path, const QString &beside);
QString backupGone(const QString &path, const QString &backup);
QString notPutBack(const QString &path, const QString &reason, const QString &copy);
QString notKeptBeside(const QString &path, const QString &reason, const QString &copy);

} // namespace HiddenCopiesFixture
