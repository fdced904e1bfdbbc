#pragma once

#include "core/FileItem.h"
#include "pane/gallery/GalleryImageEditor.h"
#include "views/pane/gallery/GalleryCropSheet.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

class QFrame;
class QLabel;
class QProgressBar;
class QToolButton;

// The gallery's large preview of one file, with its zoom and edit toolbar.
//
// `showItem` with a new item or contents revision starts over: the previous picture, the edits,
// the zoom (back to 100%) and the save message go, and the file's picture is loaded at 1400 pixels
// through the gallery cache; a result for an item or revision shown no longer is dropped. Items on
// a server and risky items are never read: they show a note or a warning. A picture that cannot be
// loaded shows the file's tile and no toolbar, instead of loading for ever.
//
// What is shown, in this order: the risk warning; the edited picture (else the loaded one), fitted
// into the preview above the toolbar and scaled by the zoom about its centre, clipped to the
// preview; the note for server files; the tile of a file that failed to load; the loading
// indicator. The toolbar lies over the bottom edge only for a local raster picture that has
// loaded; where one row is too narrow for it, it wraps into rows, and a preview narrower than 320
// pixels gives up most of its margins to the picture. At the least width, 160 pixels, with the
// height a pane beside its details column gets in a 1024 × 768 window (280 pixels), the toolbar
// takes three rows and the picture keeps a room of 132 × 158 pixels. Its Reset and Save buttons
// show while there are edits. Save asks for a destination in a window-modal file dialog, writes
// the copy off the GUI thread and reports "Saved <name>" (then `saved`) or "Could not save edited
// image" above the toolbar, on a chip that wraps its text rather than cut it.
class GalleryMainPreview : public QWidget {
    Q_OBJECT
public:
    enum class Content { none, risky, image, sftp, failed, loading };

    static constexpr qreal zoomStep = 0.25;
    static constexpr qreal minimumZoom = 0.25;
    static constexpr qreal maximumZoom = 4.0;
    static constexpr int tileSize = 84;

    explicit GalleryMainPreview(QWidget *parent = nullptr);

    void showItem(const FileItem &item, qint64 contentsRevision);
    const std::optional<FileItem> &item() const { return m_item; }
    Content content() const;

    qreal zoom() const { return m_zoom; }
    // "100%", from the zoom rounded half away from zero.
    QString zoomText() const;
    void zoomIn();
    void zoomOut();

    GalleryImageEditor &editor() const { return *m_editor; }
    // The picture loaded for the item, before any edit; null while none.
    const QImage &preview() const { return m_preview; }
    bool showsToolbar() const;
    // The toolbar's button with this help text, for tests and screenshots.
    QToolButton *toolbarButton(const QString &helpText) const;

    // The backdrop the picture lies on, and the room inside it the picture is fitted into: above
    // the edit toolbar while that shows, so the bar covers none of the picture however many rows it
    // wraps into. What lies over the picture (the gallery's chevrons) keeps to this room's height,
    // clear of the toolbar.
    QRectF backdropRect() const;
    QRectF pictureArea() const;

    // The save message keeps this far from the left and right edges: what lies over them there
    // (the gallery's chevrons) would cover it.
    void setSideClearance(int pixels);

    // Opens the crop sheet on the turned and mirrored picture; Apply Crop reaches the editor.
    void showCropSheet();
    GalleryCropSheet *cropSheet() const { return m_cropSheet; }
    // Asks where to save the edited copy, then writes it.
    void saveEditedCopy();
    bool isSaving() const { return m_isSaving; }
    const std::optional<QString> &saveMessage() const { return m_saveMessage; }

Q_SIGNALS:
    // The URL of an edited copy just written.
    void saved(const QUrl &url);
    void contentChanged();
    // The toolbar and the picture's room have been laid out anew: after a resize or a change of
    // what shows.
    void overlaysPlaced();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildToolbar();
    void refresh();
    void placeOverlays();
    QSize toolbarSize(int room);
    void setZoom(qreal zoom);
    void finishLoad(quint64 token, const QImage &image);
    void finishSave(const QString &destination, const std::optional<QString> &failure);

    std::optional<FileItem> m_item;
    qint64 m_revision = -1;
    quint64 m_loadToken = 0;
    bool m_loadEnded = false;
    QImage m_preview;
    GalleryImageEditor *m_editor;
    qreal m_zoom = 1.0;
    bool m_isSaving = false;
    int m_sideClearance = 0;
    std::optional<QString> m_saveMessage;
    QPointer<GalleryCropSheet> m_cropSheet;

    QWidget *m_message;
    QLabel *m_symbol;
    QProgressBar *m_spinner;
    QLabel *m_headline;
    QLabel *m_caption;
    QFrame *m_toolbar;
    QFrame *m_toolbarDivider = nullptr;
    QLabel *m_zoomLabel;
    QToolButton *m_reset;
    QToolButton *m_save;
    QProgressBar *m_saveSpinner;
    QLabel *m_saveMessageLabel;
};
