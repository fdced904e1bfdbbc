#pragma once

#include <QChar>
#include <QMetaType>
#include <QString>

#include <optional>

// One changed path of a work tree, as a line of git's short status gives it.
struct GitFileChange {
    // Path texts (NativeNames.h): git's bytes, shown through NativeNames::displayed.
    QString path; // relative to the work tree's root, "/" between components; a rename's new path
    std::optional<QString> originalPath; // the path a rename or copy came from
    QChar indexStatus; // first status column (staged side): ' ', 'M', 'A', 'D', 'R', 'C', 'U', '?', ...
    QChar workTreeStatus; // second status column

    bool operator==(const GitFileChange &) const = default;

    // Whether either status column holds `letter`.
    bool hasLetter(char16_t letter) const;
    bool isUntracked() const;
    bool isStaged() const;
    bool isConflicted() const;

    QString statusLabel() const; // translated
    QString symbolName() const;
    // The colour is the views' part: see gitStatusColor.
};

Q_DECLARE_METATYPE(GitFileChange)

// The git operation a work tree is in the middle of.
enum class GitRepositoryOperation { merge, rebase, cherryPick };

QString gitRepositoryOperationTitle(GitRepositoryOperation operation); // translated
