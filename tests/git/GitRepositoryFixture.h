#pragma once

#include "support/TestSupport.h"

#include <QStringList>

#include <ostream>

// A real git work tree in a temporary folder, driven by /usr/bin/git with a fixed identity and no
// user or system configuration, so the host's settings cannot change what a test sees.
class GitRepositoryFixture {
public:
    // `folderName` lets a test give the work tree an awkward name (spaces at the end, ...).
    explicit GitRepositoryFixture(const QString &folderName = QStringLiteral("repo"));

    QString root() const { return m_root; }
    QString path(const QString &relative) const { return m_root + QLatin1Char('/') + relative; }
    TempTree &tree() { return m_tree; }

    // Runs git in `folder` (default: the work tree); fails the test on a non-zero exit unless
    // `mayFail`. Returns standard output and error together.
    QString git(const QStringList &arguments, bool mayFail = false, const QString &folder = {}) const;
    void write(const QString &relative, const QByteArray &contents);
    void commitAll(const QString &message);

private:
    TempTree m_tree;
    QString m_root;
};

struct GitFileChange;
// Readable failure messages for change records.
void PrintTo(const GitFileChange &change, std::ostream *out);
