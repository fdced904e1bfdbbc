#pragma once

#include <memory>

class QMediaPlayer;
class UniqueFd;

// Makes the file a check opened (MediaContainer::openPlayableFile) the player's source, named by
// its descriptor (/proc/self/fd/N): the decoder reads the very file that was checked, never one put
// at its path since (a playlist there would have it fetch the addresses it names). The descriptor
// stays open until the player has another source or goes, so the number never names another file
// while the player may still open it.
void setCheckedMediaSource(QMediaPlayer &player, std::shared_ptr<const UniqueFd> file);
