#pragma once

#include <QString>

class UniqueFd;

// Whether a file's first bytes are those of a known audio or video container. A media decoder
// finds a file's format by its contents, whatever its name, and also reads playlists and
// streaming manifests, which name web addresses it then opens: a file that only claims a media
// extension is never handed to the thumbnailer or the player.
namespace MediaContainer {

// The open file starts as a video container does (ISO media, Matroska and WebM, AVI, MPEG, ASF,
// Ogg, FLV).
bool startsAsVideo(const UniqueFd &file);

// The open file starts as a video or an audio container does (the above, MPEG audio and ADTS, WAV,
// AIFF, FLAC), after an ID3v2 tag when it starts with one: the tag is skipped by its stated size.
bool startsAsAudioOrVideo(const UniqueFd &file);

// The local regular file `path` opened, when it starts as startsAsAudioOrVideo() asks; an invalid
// descriptor when it does not, or cannot be opened or read. A player is given the descriptor's path
// (FileAccess::pathOfOpenFile), so it plays the file that was checked, never one put at `path`
// since. Blocking: run it on the thread pool.
UniqueFd openPlayableFile(const QString &path);

} // namespace MediaContainer
