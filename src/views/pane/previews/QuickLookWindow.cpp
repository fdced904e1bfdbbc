/*
 * Shows one item of the controller's list at a time, in a window that is hidden and reused. Each
 * change of item goes through load(), which stops the player, reads the content off the GUI thread
 * and tags the read with a new m_generation, so that only the latest one reaches apply(). apply()
 * keeps the content in m_content, fills the matching face of the stack and waits for its first
 * paint, which the event filter reports as previewPainted. m_content shares ownership of the PDF
 * that the view only points to, so the two have to be replaced in the right order.
 */
#include "views/pane/previews/QuickLookWindow.h"

#include "app/WindowPlacement.h"
#include "platform/ByteCount.h"
#include "platform/DetachedTask.h"
#include "views/pane/previews/CheckedMediaSource.h"
#include "views/pane/previews/WindowsFileIcon.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QAudioOutput>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMediaPlayer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {

constexpr QSize initialSize(900, 640);
constexpr int infoIconSize = 128;

// Built outside the coroutine (see DetachedTask.h on GCC 12).
std::function<PreviewContent()> contentLoader(const QString &path, QSize area)
{
    // Captures copies, since the function runs later on another thread.
    return [path, area] { return loadPreviewContent(path, area); };
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// references would dangle after the first suspension. The window may be destroyed during the read,
// which makes the QPointer null and drops the content.
QCoro::Task<> loadInto(QPointer<QuickLookWindow> window, quint64 generation, QString path, QSize area,
    std::function<void(QuickLookWindow &, quint64, PreviewContent)> apply)
{
    PreviewContent content = co_await awaitDetached(contentLoader(path, area));
    if (window)
        apply(*window, generation, std::move(content));
}

QLabel *plainLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // names come from disks and servers
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

QuickLookWindow::QuickLookWindow(QuickLookController &controller)
    : QWidget(nullptr, Qt::Window)
    , m_controller(controller)
{
    setWindowTitle(tr("Quick Look"));
    resize(initialSize);
    auto *layout = new QVBoxLayout(this);
    m_position = plainLabel(this);
    m_faces = new QStackedWidget(this);
    m_note = plainLabel(this);
    layout->addWidget(m_position);
    layout->addWidget(m_faces, 1);
    layout->addWidget(m_note);

    m_image = plainLabel(m_faces);
    // The picture is decoded for the room the face has: it must not hold the window at that size.
    m_image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_image->installEventFilter(this);
    m_text = new QPlainTextEdit(m_faces);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_pdfView = new QPdfView(m_faces);
    m_pdfView->setPageMode(QPdfView::PageMode::MultiPage);
    m_pdfView->setZoomMode(QPdfView::ZoomMode::FitToWidth);

    m_mediaFace = new QWidget(m_faces);
    auto *media = new QVBoxLayout(m_mediaFace);
    m_video = new QVideoWidget(m_mediaFace);
    m_play = new QPushButton(tr("Play"), m_mediaFace);
    m_mediaStatus = plainLabel(m_mediaFace);
    media->addWidget(m_video, 1);
    media->addWidget(m_play, 0, Qt::AlignHCenter);
    media->addWidget(m_mediaStatus);

    m_infoFace = new QWidget(m_faces);
    auto *info = new QVBoxLayout(m_infoFace);
    m_infoIcon = new QLabel(m_infoFace);
    m_infoIcon->setAlignment(Qt::AlignCenter);
    m_infoName = plainLabel(m_infoFace);
    QFont title = m_infoName->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.3);
    m_infoName->setFont(title);
    m_infoDetails = plainLabel(m_infoFace);
    info->addStretch(1);
    info->addWidget(m_infoIcon);
    info->addWidget(m_infoName);
    info->addWidget(m_infoDetails);
    info->addStretch(1);

    // The casts give the list a single element type; without them it could not be deduced from the
    // different widget classes.
    for (QWidget *face : { static_cast<QWidget *>(m_image), static_cast<QWidget *>(m_text),
             static_cast<QWidget *>(m_pdfView), m_mediaFace, m_infoFace })
        m_faces->addWidget(face);
    // The window keeps the keys: Left and Right step even while text or a PDF is shown (the wheel
    // still scrolls them).
    setFocusPolicy(Qt::StrongFocus);
    m_text->setFocusPolicy(Qt::NoFocus);
    m_pdfView->setFocusPolicy(Qt::NoFocus);
    m_play->setFocusPolicy(Qt::NoFocus);
}

QuickLookWindow::~QuickLookWindow() = default;

void QuickLookWindow::registerWithController()
{
    QuickLookController::shared().setPanelProvider([]() -> QuickLookPanel * {
        // Made at the first request and then shared by later ones. Should the window be destroyed,
        // the QPointer becomes null and the next request makes a new one.
        static QPointer<QuickLookWindow> window;
        if (!window) {
            window = new QuickLookWindow;
            window->setAttribute(Qt::WA_DeleteOnClose, false);
        }
        return window.data();
    });
}

void QuickLookWindow::present()
{
    // Only a hidden window is placed, so one already on screen stays where the user moved it. The
    // active window is asked for before show(), while it cannot yet be this one.
    if (!isVisible())
        WindowPlacement::centreOver(*this, QApplication::activeWindow());
    show();
    raise();
    activateWindow();
    setFocus();
}

void QuickLookWindow::reloadData()
{
    m_index = 0;
    load();
}

void QuickLookWindow::step(int delta)
{
    // At the ends the index stays put and nothing is reloaded: with 3 items and m_index 2, a step
    // of 1 gives 3, clamped back to 2. The inner max keeps the upper bound at 0 for an empty list,
    // as clamp needs a range that is not reversed.
    const int next = std::clamp(m_index + delta, 0, std::max(0, m_controller.urlCount() - 1));
    if (next == m_index)
        return;
    m_index = next;
    load();
}

int QuickLookWindow::pdfPageCount() const
{
    // Gives 0 for the other faces too, because apply() hands the view a null document when the
    // content has no PDF.
    const QPdfDocument *document = m_pdfView->document();
    return document && document->status() == QPdfDocument::Status::Ready ? document->pageCount() : 0;
}

void QuickLookWindow::load()
{
    // First of all, so that the previous item does not play on while the new one is being read.
    stopMedia();
    const QUrl url = m_controller.previewItem(m_index);
    const int count = m_controller.urlCount();
    m_position->setText(count > 1 ? tr("%1 of %2").arg(m_index + 1).arg(count) : QString());
    m_position->setVisible(count > 1);
    if (!url.isLocalFile())
        return;
    m_loading = true;
    // In device pixels, so that pictures are sharp on scaled screens: a face of 900 by 600 at a
    // ratio of 2 asks for 1800 by 1200. apply() sets the same ratio on the pixmap to bring it back
    // to 900 by 600.
    const QSize area = m_faces->size() * devicePixelRatio();
    loadInto(this, ++m_generation, url.toLocalFile(), area,
        [](QuickLookWindow &window, quint64 generation, PreviewContent content) {
            // Stepping quickly can leave several reads under way. If reads 4 and 5 are running,
            // the result of 4 is dropped whenever it arrives, and m_loading stays true until 5 is
            // applied.
            if (generation == window.m_generation)
                window.apply(std::move(content));
        });
}

void QuickLookWindow::apply(PreviewContent content)
{
    m_loading = false;
    // The view lets go of the shown PDF before the content that owns it goes.
    m_pdfView->setDocument(content.pdf.get());
    m_content = std::move(content);
    setWindowTitle(m_content.item.name);
    // Cleared for every face, since only cut text and the info face write a note.
    m_note->clear();
    switch (m_content.face) {
    case PreviewFace::image: {
        QPixmap picture = QPixmap::fromImage(m_content.image);
        picture.setDevicePixelRatio(devicePixelRatio());
        m_image->setPixmap(picture);
        m_faces->setCurrentWidget(m_image);
        break;
    }
    case PreviewFace::text:
        m_text->setPlainText(m_content.text);
        if (m_content.truncated)
            m_note->setText(tr("Only the first %1 are shown.").arg(ByteCount::format(textPreviewLimit)));
        m_faces->setCurrentWidget(m_text);
        break;
    case PreviewFace::pdf:
        m_faces->setCurrentWidget(m_pdfView);
        break;
    case PreviewFace::media:
        showMedia();
        break;
    case PreviewFace::info:
        showInfo();
        break;
    }
    // Comes after the face is chosen, because paintedSurface() follows the current widget.
    // Installing the filter again on the same surface does not make it run twice, and update()
    // asks for a paint even when the face was already showing.
    m_awaitingPaint = true;
    paintedSurface()->installEventFilter(this);
    paintedSurface()->update();
}

QWidget *QuickLookWindow::paintedSurface() const
{
    QWidget *face = m_faces->currentWidget();
    // Scrolling faces paint on their viewport, not on themselves.
    if (auto *scrolling = qobject_cast<QAbstractScrollArea *>(face))
        return scrolling->viewport();
    return face;
}

void QuickLookWindow::showInfo()
{
    // Holds the icon at device resolution: at a ratio of 2 it is 256 pixels wide, while the
    // painter below still works in 128 units. A new pixmap has undefined contents, hence the
    // transparent fill.
    QPixmap icon(QSize(infoIconSize, infoIconSize) * devicePixelRatio());
    icon.setDevicePixelRatio(devicePixelRatio());
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    WindowsFileIcon { m_content.item, infoIconSize }.paint(
        &painter, QRectF(0, 0, infoIconSize, infoIconSize), palette().color(QPalette::Window));
    painter.end();
    m_infoIcon->setPixmap(icon);
    m_infoName->setText(m_content.item.name);
    QStringList details { m_content.item.kindDescription() };
    if (!m_content.item.isBrowsableFolder())
        details.append(m_content.item.sizeText());
    details.append(QLocale().toString(m_content.item.dateModified.toLocalTime(), QLocale::LongFormat));
    m_infoDetails->setText(details.join(QLatin1Char('\n')));
    m_note->setText(m_content.message);
    m_faces->setCurrentWidget(m_infoFace);
}

void QuickLookWindow::showMedia()
{
    // Made for the first media item and kept for later ones, so the connections are set up once.
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        m_player->setAudioOutput(new QAudioOutput(m_player));
        m_player->setVideoOutput(m_video);
        connect(m_play, &QPushButton::clicked, m_player, [this] {
            if (m_player->playbackState() == QMediaPlayer::PlayingState)
                m_player->pause();
            else
                m_player->play();
        });
        // The label follows the player's state rather than the click, so it also returns to Play
        // when the file ends by itself.
        connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
            m_play->setText(state == QMediaPlayer::PlayingState ? tr("Pause") : tr("Play"));
        });
        connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
            m_mediaStatus->setText(tr("This file cannot be played: %1").arg(text));
        });
    }
    // Written before the source is set, so that an error the new source raises replaces the name
    // and is not overwritten by it.
    m_mediaStatus->setText(m_content.item.name);
    setCheckedMediaSource(*m_player, m_content.mediaFile);
    m_faces->setCurrentWidget(m_mediaFace);
}

void QuickLookWindow::stopMedia()
{
    // An empty source ends playback and lets go of the file, while the player stays for the next
    // media item.
    if (m_player)
        m_player->setSource({});
}

void QuickLookWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        step(-1);
        return;
    case Qt::Key_Right:
        step(1);
        return;
    case Qt::Key_Escape:
    case Qt::Key_Space:
        hide();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool QuickLookWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The filter stays on each surface that was ever shown, so the flag and the comparison pick
    // out the first paint of the current one. Clearing the flag keeps later repaints, from
    // scrolling or resizing, from being reported again.
    if (event->type() == QEvent::Paint && m_awaitingPaint && watched == paintedSurface()) {
        // Once the face has painted itself; queued so that the paint is complete.
        m_awaitingPaint = false;
        QMetaObject::invokeMethod(this, &QuickLookWindow::previewPainted, Qt::QueuedConnection);
    }
    // The event is only observed: the base class returns false, and the face goes on to paint
    // itself.
    return QWidget::eventFilter(watched, event);
}
