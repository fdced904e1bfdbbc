#include "views/pane/previews/CheckedMediaSource.h"

#include "platform/FileAccess.h"

#include <QMediaPlayer>
#include <QUrl>

void setCheckedMediaSource(QMediaPlayer &player, std::shared_ptr<const UniqueFd> file)
{
    const QUrl source = QUrl::fromLocalFile(FileAccess::pathOfOpenFile(*file));
    player.setSource(source);
    // A child of the player holds the descriptor: it goes with the player, or with the next source.
    auto *holder = new QObject(&player);
    QObject::connect(&player, &QMediaPlayer::sourceChanged, holder, [holder, source, file](const QUrl &now) {
        if (now != source)
            holder->deleteLater();
    });
}
