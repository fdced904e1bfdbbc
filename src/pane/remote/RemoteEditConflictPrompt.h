#pragma once

#include <QString>
#include <QUrl>
#include <QUuid>

// The question an edit watch asks when the file on the server changed since the copy was
// downloaded or last uploaded: nothing is uploaded until it is answered.
struct RemoteEditConflictPrompt {
    QUuid id; // new for every question
    QString fileName; // the remote file's name
    QUrl localURL; // the edited copy
    QUrl remoteURL;

    bool operator==(const RemoteEditConflictPrompt &) const = default;
};

enum class RemoteEditConflictChoice {
    replaceServerFile, // upload over the server's file
    uploadBeside, // upload under a free name beside it; later saves go there
    keepLocal, // upload nothing; the watch ends and the copy stays
};
