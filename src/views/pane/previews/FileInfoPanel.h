#pragma once

#include "core/FileItem.h"
#include "core/PhotoMetadata.h"
#include "platform/FolderMeasure.h"

#include <QDateTime>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class BackgroundManager;
class FileTagStore;
class InlineFilePreview;
class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class ThemeManager;

// The details column beside a pane's content. Three faces, by the items it is given: none
// ("Select a file to preview it"), several (a count and "Quick Look Selection"), or one: the
// inline preview, the name, a Quick Look button and labelled rows (kind, size, photo metadata,
// security, tag, dates, permissions of remote items, location, link, folder size on request,
// extension).
//
// The panel reads only the records it is given and the shared tag store; four values come from
// the disk, never on the GUI thread: the creation date (statx birth time) of a local item and the
// photo metadata of a local picture, both read whenever the single selected URL changes, and on
// request the size of a local folder. A late result never shows on another item: the creation date
// and the photo metadata are dropped unless their request token (and URL) is still the current
// one, and a change of the single URL resets the four values and stops a folder measure still
// running, which then shows nothing (a folder on a hung mount would otherwise hold a worker).
//
// Rebuilding the face is cheap (a few dozen labels) and happens on every change of the items.
class FileInfoPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 250;
    // How far it gives way in a narrow pane, so that it stays inside the pane beside the content.
    static constexpr int leastPanelWidth = 160;

    explicit FileInfoPanel(std::function<void()> onQuickLook, QWidget *parent = nullptr);
    ~FileInfoPanel() override;

    QSize sizeHint() const override;

    void setItems(const QList<FileItem> &items);
    const QList<FileItem> &items() const { return m_items; }
    // Whether the single-item face starts with the inline preview (not in the gallery).
    void setShowsInlinePreview(bool shows);

    // The one item's URL when exactly one is given.
    std::optional<QUrl> selectedItemURL() const;
    const std::optional<FolderSummary> &folderSummary() const { return m_folderSummary; }
    bool isCalculatingFolder() const { return m_isCalculatingFolder; }
    const std::optional<QDateTime> &creationDate() const { return m_creationDate; }
    const std::optional<PhotoMetadata> &photoMetadata() const { return m_photoMetadata; }
    bool isLoadingPhotoMetadata() const { return m_isLoadingPhotoMetadata; }

    // Whether `items` is one local file whose extension names a picture: only such an item has
    // its photo metadata read.
    static bool isPhotoCandidate(const QList<FileItem> &items);

    // Measures the folder of `item` (a link's target) off the GUI thread; nothing while one runs.
    void calculateFolderSize(const FileItem &item);

    // What the face shows, for tests and screenshots: the value of the row titled `title` (none
    // when the row is absent), the texts of the face's labels in order, and its buttons.
    std::optional<QString> rowValue(const QString &title) const;
    QStringList shownTexts() const;
    InlineFilePreview *inlinePreview() const { return m_preview; }
    QAbstractButton *quickLookButton() const { return m_quickLook; }
    QAbstractButton *folderSizeButton() const { return m_folderSizeButton; }

Q_SIGNALS:
    // The face was rebuilt (a result arrived, or the items changed).
    void faceChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void clearFace();
    void buildEmptyFace();
    void buildSelectionFace();
    void buildItemFace(const FileItem &item);
    void addRow(const QString &title, const QString &value);
    void addSecuritySection(const FileItem &item);
    void addTagRow(const FileItem &item);
    void addFolderSection(const FileItem &item);
    void addPhotoSection();
    void addDivider();
    QLabel *addLabel(const QString &text, const QFont &font, bool secondary, Qt::Alignment alignment = Qt::AlignLeft);
    void loadCreationDate();
    void takeCreationDate(quint64 token, const std::optional<QDateTime> &date);
    void readPhotoMetadata();
    void takePhotoMetadata(quint64 token, const QUrl &url, const std::optional<PhotoMetadata> &metadata);
    void stopFolderMeasure();
    void takeFolderSummary(const FolderSummary &summary);

    std::function<void()> m_onQuickLook;
    FileTagStore &m_tags;
    BackgroundManager &m_background;
    ThemeManager &m_theme;
    QList<FileItem> m_items;
    bool m_showsInlinePreview = true;
    std::optional<QUrl> m_shownURL;
    std::optional<FolderSummary> m_folderSummary;
    bool m_isCalculatingFolder = false;
    // Set to stop the measure running now; none when none runs.
    std::shared_ptr<std::atomic<bool>> m_folderMeasureStop;
    std::optional<QDateTime> m_creationDate;
    quint64 m_creationToken = 0;
    std::optional<PhotoMetadata> m_photoMetadata;
    bool m_isLoadingPhotoMetadata = false;
    quint64 m_photoToken = 0;

    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_face = nullptr;
    InlineFilePreview *m_preview = nullptr;
    QAbstractButton *m_quickLook = nullptr;
    QAbstractButton *m_folderSizeButton = nullptr;
    QList<std::pair<QString, QLabel *>> m_rows;
    QList<QLabel *> m_labels;
};
