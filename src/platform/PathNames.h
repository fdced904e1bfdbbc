#pragma once

#include <QString>
#include <QStringView>

// Pure helpers over path texts ("/"-separated, as Linux and URL paths use them).
namespace PathNames {

// The last component of `path`: the text after the last "/" (trailing slashes ignored);
// "/" for the root.
QString lastComponent(QStringView path);

// The extension of a name or path: the text after the last "." of its last component, when that
// dot is neither the component's first nor its last character. ".bashrc" and "a." have none,
// "a.tar.gz" has "gz". Empty when there is none; never lower-cased.
QString extension(QStringView path);

// `path` without its last component ("/a/b" gives "/a", "/a" gives "/"); "/" stays "/".
QString parent(QStringView path);

// `name` inside `folder`: "/a" and "b" give "/a/b", "/" and "b" give "/b".
QString child(QStringView folder, QStringView name);

// Whether `name` can stand as one entry of a folder: not empty, not "." or "..", and holding
// neither "/" nor NUL (which would cut the path short at the system call).
bool isSingleComponent(QStringView name);

} // namespace PathNames
