#pragma once

#include "core/FileItem.h"

#include <QWidget>

#include <memory>
#include <optional>

class FilePreviewThumbnail;
class QAbstractButton;
class QLabel;
class QMediaPlayer;
class QPlainTextEdit;
class UniqueFd;

// What the inline preview shows for an item, by its lower-case extension alone (never by its
// contents), first match winning: the risk card for a flagged item; for local items the video
// player, the audio controls or the head of a text file; otherwise (folders and links to them
// whatever their names, and every item on a server) the thumbnail.
enum class InlinePreviewFace { riskCard, video, audio, text, thumbnail };

// The small preview at the top of the info panel's single-item face.
//
// The face is rebuilt whenever the item's URL changes. A video or audio face first reads the file's
// first bytes off the GUI thread and makes its player only when they are a known audio or video
// container (the player finds the format by the contents, and a playlist under a media name would
// have it fetch web addresses), for the file it checked, still open (CheckedMediaSource.h); any
// other file shows "Preview unavailable.".
// The player never plays the previous file. The text face reads the head of
// the file off the GUI thread; a read started for an earlier item is dropped when it arrives (a
// request token), and until the new text is in the view shows "Loading preview…", never the
// previous file's text. Hiding the preview pauses its player.
class InlineFilePreview : public QWidget {
    Q_OBJECT
public:
    // The text face shows at most this many bytes of a file.
    static constexpr qint64 textHeadLimit = 48000;
    // Marks a text cut at `textHeadLimit`.
    static const QString truncationMarker;

    explicit InlineFilePreview(QWidget *parent = nullptr);
    ~InlineFilePreview() override;

    static InlinePreviewFace faceFor(const FileItem &item);

    // The head of the local file at `path` as the text face shows it: at most `textHeadLimit` bytes
    // decoded as UTF-8 (invalid sequences become U+FFFD), followed by two line feeds and "…" only
    // when the file holds more than that. Only regular files are read (a FIFO, device or socket
    // is refused at once, never waited on); a file that cannot be opened or read gives
    // "Preview unavailable.". Blocking: run it on the thread pool.
    static QString readTextHead(const QString &path);

    // Shows `item`; the same URL again keeps the face (and a playing player) as it is.
    void setItem(const FileItem &item);
    const FileItem &item() const { return m_item; }
    InlinePreviewFace face() const { return m_face; }

    // The text face's loaded text; none while it loads (and in the other faces).
    const std::optional<QString> &text() const { return m_text; }
    // What the text face shows now: the text, or "Loading preview…" while it loads.
    QString shownText() const;
    // The player of the video or audio face once its file is known to be playable, else null (also
    // once the player found it could not play it).
    QMediaPlayer *player() const { return m_player; }
    // The audio face's "Play Audio" / "Pause Audio" button, else null.
    QAbstractButton *audioButton() const { return m_audioButton; }
    // The picture of the thumbnail face, else null.
    FilePreviewThumbnail *thumbnailView() const { return m_thumbnail; }
    // The one-line signal titles of the risk card, else empty.
    QString riskSignalsText() const;
    // "Preview unavailable." when a video or audio face's file is no known container, else empty.
    QString unavailableText() const;

Q_SIGNALS:
    // The text face's text arrived for the current item.
    void textLoaded();
    // The video or audio face has its player, or says the file cannot be previewed.
    void mediaChecked();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void buildFace();
    QWidget *buildRiskCard();
    QWidget *buildMediaPending();
    QWidget *buildVideo();
    QWidget *buildAudio();
    QWidget *buildUnavailable();
    QWidget *buildText();
    QWidget *buildThumbnail();
    void makePlayer(QWidget *face);
    void showUnplayable(const QString &reason);
    void loadText();
    void showText(quint64 token, const QString &text);
    void checkMedia();
    void showMedia(quint64 token, std::shared_ptr<const UniqueFd> file);
    void replaceContent(QWidget *content);

    FileItem m_item;
    bool m_hasItem = false;
    InlinePreviewFace m_face = InlinePreviewFace::thumbnail;
    QWidget *m_content = nullptr;
    QMediaPlayer *m_player = nullptr;
    QAbstractButton *m_audioButton = nullptr;
    QPlainTextEdit *m_textView = nullptr;
    QLabel *m_riskSignals = nullptr;
    QLabel *m_unavailable = nullptr;
    FilePreviewThumbnail *m_thumbnail = nullptr;
    std::optional<QString> m_text;
    quint64 m_faceToken = 0; // drops what a read started for an earlier item delivers
    std::shared_ptr<const UniqueFd> m_mediaFile; // the checked file of the video or audio face
};
