/*
 * Shows one item in the panel as a risk card, a player, the head of a text or a thumbnail.
 * setItem() leads to buildFace(), which discards the old face, chooses the new one and puts its
 * first widget in place. Text and media then need the file itself, which is read off the GUI
 * thread; the answer comes back through showText() or showMedia(). Each face has its own token,
 * and an answer carrying an older one is dropped. `m_content` is the widget shown, and the other
 * widget pointers refer to parts inside it or to the widget itself.
 */
#include "views/pane/previews/InlineFilePreview.h"

#include "app/ColorPalette.h"
#include "app/ThemedTints.h"
#include "core/SFTPAddress.h"
#include "core/SuspiciousFileAssessment.h"
#include "platform/AppError.h"
#include "platform/DetachedTask.h"
#include "platform/FileAccess.h"
#include "platform/MediaContainer.h"
#include "platform/UniqueFd.h"
#include "views/pane/previews/CheckedMediaSource.h"
#include "views/pane/previews/FilePreviewThumbnail.h"
#include "views/window/TextStyle.h"

#include <QAudioOutput>
#include <QFontDatabase>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoWidget>

#include <QCoroTask>

namespace {

constexpr int cardMinimumHeight = 142;
constexpr int videoHeight = 150;
constexpr int textHeight = 170;
constexpr int textInset = 10;
constexpr qreal previewCornerRadius = 10;
constexpr int largeSymbolSize = 34;

// The entries of these sets are lower case, because faceFor() lowers an item's extension before
// looking it up.
const QSet<QString> &inlineVideoExtensions()
{
    static const QSet<QString> extensions { QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"),
        QStringLiteral("webm") };
    return extensions;
}

const QSet<QString> &inlineAudioExtensions()
{
    static const QSet<QString> extensions { QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("aac"),
        QStringLiteral("wav"), QStringLiteral("aiff"), QStringLiteral("flac") };
    return extensions;
}

const QSet<QString> &inlineTextExtensions()
{
    static const QSet<QString> extensions { QStringLiteral("txt"), QStringLiteral("md"), QStringLiteral("json"),
        QStringLiteral("csv"), QStringLiteral("log"), QStringLiteral("swift"), QStringLiteral("php"),
        QStringLiteral("html"), QStringLiteral("css"), QStringLiteral("js"), QStringLiteral("xml"),
        QStringLiteral("yml"), QStringLiteral("yaml") };
    return extensions;
}

QLabel *symbolLabel(const QString &symbol, const ThemedTints::SymbolColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    ThemedTints::symbol(*label, symbol, largeSymbolSize, color);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel *plainLabel(const QString &text, QFont font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text keeps a `<` in a message from being taken for markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A card of `minimumHeight` or more whose children stand centred, `spacing` apart.
QWidget *centredCard(QWidget *parent, int spacing, QVBoxLayout *&layout)
{
    auto *card = new QWidget(parent);
    card->setMinimumHeight(cardMinimumHeight);
    layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // This is only the upper stretch. The caller adds its children and then a second stretch of
    // the same weight, which is what centres them.
    layout->addStretch(1);
    return card;
}

// A rounded backdrop of the text colour at a faint opacity, behind the text head.
class TextBackdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.055f);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), previewCornerRadius, previewCornerRadius);
        painter.fillPath(shape, fill);
    }
};

// Built outside the coroutine: GCC 12 destroys a coroutine parameter captured by copy twice.
std::function<QString()> textHeadReader(const QString &path)
{
    return [path] { return InlineFilePreview::readTextHead(path); };
}

} // namespace

const QString InlineFilePreview::truncationMarker = QStringLiteral("\n\n…");

InlineFilePreview::InlineFilePreview(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

InlineFilePreview::~InlineFilePreview() = default;

// Decides from the item's description alone, without opening the file. The order matters: the risk
// test comes first, so a risky item named like a video gets the card and no player.
InlinePreviewFace InlineFilePreview::faceFor(const FileItem &item)
{
    if (suspiciousFileAssessment(item))
        return InlinePreviewFace::riskCard;
    // A folder is never read as a file, whatever its name says.
    if (SFTPAddress::isSFTPURL(item.url()) || item.isDirectory || item.isBrowsableFolder())
        return InlinePreviewFace::thumbnail;
    // The extension only nominates a media face; checkMedia() then looks at the file before a
    // player is made.
    const QString extension = item.pathExtension().toLower();
    if (inlineVideoExtensions().contains(extension))
        return InlinePreviewFace::video;
    if (inlineAudioExtensions().contains(extension))
        return InlinePreviewFace::audio;
    if (inlineTextExtensions().contains(extension))
        return InlinePreviewFace::text;
    return InlinePreviewFace::thumbnail;
}

// Runs on a worker thread through textHeadReader(), so it must not touch the widget's members. A
// failure comes back as text and is shown in the same view as a file's contents would be.
QString InlineFilePreview::readTextHead(const QString &path)
{
    try {
        const UniqueFd file = FileAccess::openForReading(path);
        // One byte past the limit tells a file of exactly the limit from a longer one.
        QByteArray head(textHeadLimit + 1, Qt::Uninitialized);
        qsizetype count = 0;
        // One read may return less than was asked for, so reading goes on until the buffer is full
        // or a read of 0 marks the end.
        while (count < head.size()) {
            const std::size_t read = FileAccess::readChunk(file, head.data() + count, head.size() - count, path);
            if (read == 0)
                break;
            count += qsizetype(read);
        }
        // If the limit were 1000, a file of 1000 bytes would give a count of 1000 and no marker.
        // One of 5000 would stop at 1001, be cut back to 1000 and get the marker.
        const bool truncated = count > textHeadLimit;
        head.truncate(qMin<qsizetype>(count, textHeadLimit));
        // Bytes that are not valid UTF-8 do not fail the read; they come out as replacement
        // characters.
        QString text = QString::fromUtf8(head);
        if (truncated)
            text += truncationMarker;
        return text;
    } catch (const AppError &) {
        return tr("Preview unavailable.");
    }
}

void InlineFilePreview::setItem(const FileItem &item)
{
    // The same URL again updates the item but keeps the face, so a playing track or a scrolled
    // text is not interrupted. `m_hasItem` makes the first call build a face whatever the URL is.
    if (m_hasItem && item.url() == m_item.url()) {
        m_item = item;
        return;
    }
    m_item = item;
    m_hasItem = true;
    buildFace();
}

QString InlineFilePreview::shownText() const
{
    // `m_text` is empty from buildFace() until showText() stores the answer, so the loading line
    // stands in for that time.
    return m_text.value_or(tr("Loading preview…"));
}

QString InlineFilePreview::riskSignalsText() const
{
    return m_riskSignals ? m_riskSignals->text() : QString();
}

QString InlineFilePreview::unavailableText() const
{
    return m_unavailable ? m_unavailable->text() : QString();
}

void InlineFilePreview::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Pausing rather than stopping keeps the position. There is no player for the other faces, nor
    // while media is still being checked.
    if (m_player)
        m_player->pause();
}

void InlineFilePreview::buildFace()
{
    // The old face goes with its player: a new item never plays through the previous one's.
    if (m_player)
        m_player->stop();
    if (m_content) {
        // deleteLater() lets a signal handler of the old face finish first. The widget would stay
        // visible until then, so it is hidden now.
        m_content->hide();
        m_content->deleteLater();
    }
    // These point into the old face, which is about to be deleted. They are cleared before the new
    // face is built, because the build functions set the ones they need.
    m_player = nullptr;
    m_audioButton = nullptr;
    m_textView = nullptr;
    m_riskSignals = nullptr;
    m_unavailable = nullptr;
    m_thumbnail = nullptr;
    m_text.reset();
    m_mediaFile.reset();
    // From here on, answers still under way for the former face no longer match and are dropped.
    ++m_faceToken;

    m_face = faceFor(m_item);
    switch (m_face) {
    case InlinePreviewFace::riskCard:
        m_content = buildRiskCard();
        break;
    case InlinePreviewFace::video:
    case InlinePreviewFace::audio:
        m_content = buildMediaPending();
        break;
    case InlinePreviewFace::text:
        m_content = buildText();
        break;
    case InlinePreviewFace::thumbnail:
        m_content = buildThumbnail();
        break;
    }
    layout()->addWidget(m_content);
    // Loading starts last, with the new token set and the face in the layout, so the answer finds
    // the widgets it fills or replaces.
    if (m_face == InlinePreviewFace::text)
        loadText();
    else if (m_face == InlinePreviewFace::video || m_face == InlinePreviewFace::audio)
        checkMedia();
}

// Swaps the widget within the same face: the token and `m_face` stay as they are. There must be a
// current content. Deleting it later matters when showUnplayable() is reached from the error
// signal of a player that belongs to that content.
void InlineFilePreview::replaceContent(QWidget *content)
{
    m_content->hide();
    m_content->deleteLater();
    m_content = content;
    layout()->addWidget(m_content);
}

QWidget *InlineFilePreview::buildRiskCard()
{
    QVBoxLayout *layout = nullptr;
    QWidget *card = centredCard(this, 8, layout);
    layout->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), ColorPalette::amber, card));
    layout->addWidget(plainLabel(tr("Preview disabled for a potentially risky file"),
        TextStyles::font(TextStyle::caption, QFont::DemiBold), card));
    // Assessed afresh, because faceFor() returns just the face. Without an assessment the line
    // stays empty.
    const std::optional<SuspiciousFileAssessment> assessment = suspiciousFileAssessment(m_item);
    m_riskSignals = plainLabel(
        assessment ? assessment->signalTitlesLine() : QString(), TextStyles::font(TextStyle::caption2), card);
    m_riskSignals->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_riskSignals);
    layout->addStretch(1);
    return card;
}

// The card's room, held while the file's first bytes are read, so the panel does not jump.
QWidget *InlineFilePreview::buildMediaPending()
{
    auto *card = new QWidget(this);
    card->setMinimumHeight(cardMinimumHeight);
    return card;
}

QWidget *InlineFilePreview::buildUnavailable()
{
    QVBoxLayout *layout = nullptr;
    QWidget *card = centredCard(this, 8, layout);
    layout->addWidget(symbolLabel(QStringLiteral("eye.slash"), QPalette::PlaceholderText, card));
    // Kept in a member so that unavailableText() can report it; buildFace() clears it for the next
    // item.
    m_unavailable = plainLabel(tr("Preview unavailable."), TextStyles::font(TextStyle::caption), card);
    m_unavailable->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_unavailable);
    layout->addStretch(1);
    return card;
}

// Expects `m_mediaFile` to hold the checked file. The player is a child of `face` and its audio
// output a child of the player, so both go when the face is deleted.
void InlineFilePreview::makePlayer(QWidget *face)
{
    m_player = new QMediaPlayer(face);
    m_player->setAudioOutput(new QAudioOutput(m_player));
    // A file with no decoder here (H.264 without its GStreamer plugin) or none at all fails to
    // load, yet the player would still "play" it: a black box and "Pause".
    connect(m_player, &QMediaPlayer::errorOccurred, this,
        [this, player = m_player](QMediaPlayer::Error, const QString &reason) {
            // Compares the player that failed with the current one: an error from a player already
            // replaced or given up must not remove the face shown now.
            if (player == m_player)
                showUnplayable(reason);
        });
    setCheckedMediaSource(*m_player, m_mediaFile);
}

// The player's face goes, as a new item's would; a card says the file cannot be played.
void InlineFilePreview::showUnplayable(const QString &reason)
{
    m_player->stop();
    // Cleared before the card is built, so that a further error from this player fails the check
    // in makePlayer(), and hideEvent() leaves it alone while it waits to be deleted.
    m_player = nullptr;
    m_audioButton = nullptr;
    QVBoxLayout *layout = nullptr;
    QWidget *card = centredCard(this, 8, layout);
    layout->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), ColorPalette::amber, card));
    layout->addWidget(plainLabel(m_face == InlinePreviewFace::video ? tr("This video cannot be played here.")
                                                                    : tr("This audio cannot be played here."),
        TextStyles::font(TextStyle::caption, QFont::DemiBold), card));
    QLabel *why = plainLabel(reason, TextStyles::font(TextStyle::caption2), card);
    why->setForegroundRole(QPalette::PlaceholderText);
    // A hidden label takes no room in the layout, so without a reason the card has no gap below
    // its message.
    why->setVisible(!reason.isEmpty());
    layout->addWidget(why);
    layout->addStretch(1);
    replaceContent(card);
}

QWidget *InlineFilePreview::buildVideo()
{
    auto *frame = new QWidget(this);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *video = new QVideoWidget(frame);
    video->setFixedHeight(videoHeight);
    layout->addWidget(video);
    // Qt's video widget has no controls of its own: one play / pause button under it.
    auto *play = new QToolButton(frame);
    play->setAutoRaise(true);
    play->setText(tr("Play"));
    layout->addWidget(play, 0, Qt::AlignHCenter);
    makePlayer(frame);
    m_player->setVideoOutput(video);
    // The button keeps its own player. Reading `m_player` at the click could give null or the
    // player of a later item.
    QMediaPlayer *player = m_player;
    connect(play, &QToolButton::clicked, player, [player] {
        if (player->playbackState() == QMediaPlayer::PlayingState)
            player->pause();
        else
            player->play();
    });
    // The text follows the player's state rather than the click, so it also returns to "Play" when
    // the video ends.
    connect(player, &QMediaPlayer::playbackStateChanged, play, [play](QMediaPlayer::PlaybackState state) {
        play->setText(state == QMediaPlayer::PlayingState ? tr("Pause") : tr("Play"));
    });
    return frame;
}

QWidget *InlineFilePreview::buildAudio()
{
    QVBoxLayout *layout = nullptr;
    QWidget *card = centredCard(this, 10, layout);
    layout->addWidget(symbolLabel(QStringLiteral("waveform"), ColorPalette::purple, card));
    auto *button = new QPushButton(tr("Play Audio"), card);
    button->setDefault(true);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    m_audioButton = button;
    makePlayer(card);
    QMediaPlayer *player = m_player;
    // With the player as context object, the connection ends when the player is destroyed, so the
    // captured pointer is not used after that.
    connect(button, &QPushButton::clicked, player, [player] {
        if (player->playbackState() == QMediaPlayer::PlayingState)
            player->pause();
        else
            player->play();
    });
    // The title follows the player itself, so a track that played to its end offers "Play Audio"
    // again instead of a pause that does nothing.
    connect(player, &QMediaPlayer::playbackStateChanged, button, [button](QMediaPlayer::PlaybackState state) {
        button->setText(state == QMediaPlayer::PlayingState ? tr("Pause Audio") : tr("Play Audio"));
    });
    return card;
}

QWidget *InlineFilePreview::buildText()
{
    auto *backdrop = new TextBackdrop(this);
    // 170 + 2 × 10 = 190: the layout's insets are added, so that the text view itself keeps its
    // 170.
    backdrop->setFixedHeight(textHeight + 2 * textInset);
    auto *layout = new QVBoxLayout(backdrop);
    layout->setContentsMargins(textInset, textInset, textInset, textInset);
    m_textView = new QPlainTextEdit(backdrop);
    m_textView->setReadOnly(true);
    m_textView->setFrameShape(QFrame::NoFrame);
    // A permanent scroll bar keeps the text's width the same for the loading line and for a long
    // file.
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(TextStyles::font(TextStyle::caption).pointSizeF());
    m_textView->setFont(mono);
    QPalette clear = m_textView->palette();
    // The editor would otherwise paint its own base colour over the backdrop's rounded fill; the
    // viewport's fill is switched off for the same reason.
    clear.setColor(QPalette::Base, Qt::transparent);
    m_textView->setPalette(clear);
    m_textView->viewport()->setAutoFillBackground(false);
    // `m_text` was reset just before, so this shows the loading line.
    m_textView->setPlainText(shownText());
    layout->addWidget(m_textView);
    return backdrop;
}

QWidget *InlineFilePreview::buildThumbnail()
{
    m_thumbnail = new FilePreviewThumbnail(this);
    // This widget requests its picture itself and drops late answers by URL, so the thumbnail face
    // needs neither a token nor a load step here.
    m_thumbnail->setItem(m_item);
    return m_thumbnail;
}

namespace {

// Runs `work` on the pool and hands its answer, with the face's token when it was asked, to the
// preview if it still exists; the preview drops an answer whose token is no longer its own.
template<typename Answer>
QCoro::Task<> answerFor(QPointer<InlineFilePreview> preview, quint64 token, std::function<Answer()> work,
    std::function<void(InlineFilePreview &, quint64, Answer)> deliver)
{
    // The caller has returned by the time the work is done, so the coroutine holds its parameters
    // by value. The preview may be gone as well, which is why its pointer is tested after the wait
    // and not before.
    Answer answer = co_await awaitDetached(std::move(work));
    if (preview)
        deliver(*preview, token, std::move(answer));
}

// Built outside the coroutine (see DetachedTask.h on GCC 12). The file stays open for the player.
std::function<std::shared_ptr<const UniqueFd>()> playableCheck(const QString &path)
{
    return [path]() -> std::shared_ptr<const UniqueFd> {
        UniqueFd file = MediaContainer::openPlayableFile(path);
        // Null is the answer for a file that cannot be played, and showMedia() turns it into the
        // unavailable card. Otherwise the open file is passed on, not its path.
        return file.isValid() ? std::make_shared<const UniqueFd>(std::move(file)) : nullptr;
    };
}

} // namespace

void InlineFilePreview::loadText()
{
    // The path is copied into the work now, so a later setItem() does not change what is being
    // read.
    answerFor<QString>(this, m_faceToken, textHeadReader(m_item.path()),
        [](InlineFilePreview &preview, quint64 token, QString text) { preview.showText(token, text); });
}

void InlineFilePreview::checkMedia()
{
    // Serves video and audio alike; showMedia() tells them apart by `m_face`, which still belongs
    // to this request if the token matches.
    answerFor<std::shared_ptr<const UniqueFd>>(this, m_faceToken, playableCheck(m_item.path()),
        [](InlineFilePreview &preview, quint64 token, std::shared_ptr<const UniqueFd> file) {
            preview.showMedia(token, std::move(file));
        });
}

void InlineFilePreview::showMedia(quint64 token, std::shared_ptr<const UniqueFd> file)
{
    // Going from A to B and back to A gives, say, tokens 4, 5 and 6. The first answer for A
    // carries 4 and is dropped although the URL is the same again, and its file is released with
    // it.
    if (token != m_faceToken)
        return; // an earlier item's answer
    // Stored before the face is built, because makePlayer() hands this member to the player.
    m_mediaFile = std::move(file);
    if (!m_mediaFile)
        replaceContent(buildUnavailable());
    else if (m_face == InlinePreviewFace::video)
        replaceContent(buildVideo());
    else
        replaceContent(buildAudio());
    // Emitted for the unavailable card too, and after the swap, so a listener finds the final face
    // in place.
    Q_EMIT mediaChecked();
}

void InlineFilePreview::showText(quint64 token, const QString &text)
{
    if (token != m_faceToken || !m_textView)
        return; // an earlier item's text
    // Kept beside the view so that shownText() returns the loaded text from now on.
    m_text = text;
    m_textView->setPlainText(text);
    Q_EMIT textLoaded();
}

#include "moc_InlineFilePreview.cpp"
