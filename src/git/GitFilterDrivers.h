#pragma once

#include <QStringList>

#include <optional>

class QByteArray;

// The clean/smudge/process filter drivers that git's configuration declares, read straight from the
// configuration files: asking `git config` costs a process start in front of every status read.
//
// The answer may name more drivers than git would use (every repository found on the way up is
// read, and every section header counts), which only blanks a few commands that do not exist. It
// is none whenever a driver could be missed: an include, a file that cannot be read, a section
// header this reader does not understand, a `.git` file it cannot follow, or configuration git would
// take from the environment. Callers then ask git itself.
namespace GitFilterDrivers {

// The drivers declared by every configuration file /usr/bin/git may read for a command run in
// `folder` (absolute): the system file, the user's files, and those of every repository from
// `folder` up to the root. Blocking: a few stats and small reads.
std::optional<QStringList> declaredFor(const QString &folder);

// The drivers declared by the text of one configuration file, in order, without repeats.
std::optional<QStringList> declaredIn(const QByteArray &text);

} // namespace GitFilterDrivers
