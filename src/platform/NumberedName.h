#pragma once

#include <QString>

// The free-name rule shared by new copies and Trash entries: the base name, a space, the number and
// the extension ("report.pdf", 2 → "report 2.pdf"; "archive.tar.gz" → "archive.tar 2.gz"). The
// extension is PathNames::extension: a leading dot (".bashrc") or a trailing one ("notes.") starts
// none, so those names get the number at their end.
QString numberedName(const QString &name, int number);

// Whether `candidate` is `name` or one of its numbered names.
bool isNameOrNumbered(const QString &candidate, const QString &name);
