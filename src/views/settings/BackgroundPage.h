#pragma once

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <optional>

class BackgroundManager;
class ChoiceCard;
class FractionSlider;
class PictureThumbnails;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class SettingsCard;

// One picture of the chosen folder: its thumbnail (a placeholder until it is decoded, or when it
// cannot be), ringed with a badge while it is the background.
class BackgroundThumbnail : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QSize cellSize { 88, 58 };

    BackgroundThumbnail(const QUrl &url, QWidget *parent = nullptr);
    const QUrl &url() const { return m_url; }
    void setPicture(const QImage &picture, bool decoded);
    // Whether the decoding has ended (with a picture or without).
    bool isDecoded() const { return m_decoded; }
    bool hasPicture() const { return !m_picture.isNull(); }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QSize sizeHint() const override { return cellSize; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QUrl m_url;
    QPixmap m_picture;
    bool m_decoded = false;
    bool m_selected = false;
};

// The preview of the background: the Vivazo gradient, with the chosen picture dimmed over it in
// the custom-image mode, and a caption naming which. The backdrop (gradients, and the large picture
// scaled to cover) takes tens of milliseconds to draw on a busy machine, so it is drawn on the
// thread pool whenever what it shows changes and kept; a paint only copies it and adds the caption.
// Until the first drawing arrives the preview shows the backdrop's base colour.
class BackgroundPreview : public QWidget {
    Q_OBJECT
public:
    BackgroundPreview(BackgroundManager &background, PictureThumbnails &pictures, QWidget *parent = nullptr);
    // Whether the chosen picture is drawn now.
    bool showsPicture() const;
    // Whether the chosen picture, if any, has been decoded or found undecodable.
    bool isPictureSettled() const;
    QString caption() const;
    // Whether the backdrop shown is the one drawn for the current state.
    bool isDrawn() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // What the backdrop depends on; a drawing made for another state is made anew.
    struct State {
        QSize pixels;
        qreal ratio = 1;
        bool dark = false;
        QImage picture;
        double dimming = 0;
        bool operator==(const State &other) const;
    };
    friend struct PreviewDrawing;
    QSize pictureSize() const;
    State currentState() const;
    static QImage drawBackdrop(const State &state, qreal radius);

    BackgroundManager &m_background;
    PictureThumbnails &m_pictures;
    QImage m_drawn;
    std::optional<State> m_drawnState;
    std::optional<State> m_requested;
};

// The Background page: Vivazo or the user's picture, a preview, the surface transparency, the
// file and folder choosers, the chosen folder's pictures as thumbnails and, for a picture, how
// much it is dimmed. Everything lives in the background manager; the page only shows it and
// passes the user's choices on. Thumbnails decode off the GUI thread at their cell size.
class BackgroundPage : public QWidget {
    Q_OBJECT
public:
    explicit BackgroundPage(BackgroundManager &background, QWidget *parent = nullptr);

    ChoiceCard *vivazoCard() const { return m_vivazo; }
    ChoiceCard *imageCard() const { return m_image; }
    QLabel *imageCardSubtitle() const { return m_imageSubtitle; }
    BackgroundPreview *preview() const { return m_preview; }
    FractionSlider *transparencySlider() const { return m_transparency; }
    QLabel *transparencyPercentage() const { return m_transparencyPercent; }
    SettingsCard *readabilityCard() const { return m_readability; }
    FractionSlider *dimmingSlider() const { return m_dimming; }
    QLabel *dimmingPercentage() const { return m_dimmingPercent; }
    QPushButton *chooseImageButton() const { return m_chooseImage; }
    QPushButton *chooseFolderButton() const { return m_chooseFolder; }
    QPushButton *openFolderButton() const { return m_openFolder; }
    SettingsCard *folderCard() const { return m_folderCard; }
    QLabel *folderName() const { return m_folderName; }
    QLabel *imageCount() const { return m_imageCount; }
    QLabel *emptyFolderNote() const { return m_emptyNote; }
    QToolButton *refreshButton() const { return m_refresh; }
    const QList<BackgroundThumbnail *> &thumbnails() const { return m_thumbnails; }
    // Whether every thumbnail of the folder has been made and decoded.
    bool thumbnailsComplete() const;

Q_SIGNALS:
    void thumbnailsChanged();

private:
    QWidget *makeModeCards();
    QWidget *makeTransparencyCard();
    QWidget *makeButtons();
    QWidget *makeFolderCard();
    QWidget *makeReadabilityCard();
    void chooseImage();
    void chooseFolder();
    void rebuildThumbnails();
    void addThumbnails();
    void showThumbnail(BackgroundThumbnail *thumbnail);
    void showArrived();
    void refresh();
    QSize thumbnailPixels() const;

    BackgroundManager &m_background;
    PictureThumbnails *m_pictures;
    ChoiceCard *m_vivazo = nullptr;
    ChoiceCard *m_image = nullptr;
    QLabel *m_imageSubtitle = nullptr;
    BackgroundPreview *m_preview = nullptr;
    FractionSlider *m_transparency = nullptr;
    QLabel *m_transparencyPercent = nullptr;
    SettingsCard *m_readability = nullptr;
    FractionSlider *m_dimming = nullptr;
    QLabel *m_dimmingPercent = nullptr;
    QPushButton *m_chooseImage = nullptr;
    QPushButton *m_chooseFolder = nullptr;
    QPushButton *m_openFolder = nullptr;
    SettingsCard *m_folderCard = nullptr;
    QLabel *m_folderName = nullptr;
    QLabel *m_imageCount = nullptr;
    QLabel *m_emptyNote = nullptr;
    QToolButton *m_refresh = nullptr;
    QScrollArea *m_stripScroll = nullptr;
    QWidget *m_strip = nullptr;
    QHBoxLayout *m_stripLayout = nullptr;
    QList<BackgroundThumbnail *> m_thumbnails;
    // The folder's pictures whose thumbnails are still to be made, in order.
    QList<QUrl> m_unbuilt;
    QTimer *m_addThumbnails = nullptr;
    QHash<QString, BackgroundThumbnail *> m_thumbnailsByPath;
    // Decoded pictures wait here and are shown together, a few times a second at most.
    QSet<QString> m_arrived;
    QTimer *m_showArrived = nullptr;
};
