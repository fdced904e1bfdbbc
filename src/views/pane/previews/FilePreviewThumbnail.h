#pragma once

#include "core/FileItem.h"
#include "platform/ThumbnailService.h"

#include <QImage>
#include <QWidget>

#include <optional>

// The picture of the selected item in the info panel, 142 high and as wide as the panel. A
// browsable folder shows its folder tile at 82; a file its thumbnail, fitted whole and cut to a
// rounded rectangle; until then (and when there is none) a faint rounded placeholder with the
// item's tile at 72 over it. Each new item clears the picture and asks the thumbnail service for
// one of 240 × 180 (in device pixels); an answer is shown only while its item is still the one
// shown, so a late answer never shows another file's picture.
class FilePreviewThumbnail : public QWidget {
    Q_OBJECT
public:
    static constexpr int contentHeight = 142;

    explicit FilePreviewThumbnail(QWidget *parent = nullptr, ThumbnailService &service = ThumbnailService::shared());
    ~FilePreviewThumbnail() override;

    void setItem(const FileItem &item);
    const std::optional<FileItem> &item() const { return m_item; }
    // The picture shown; null while there is none.
    const QImage &thumbnail() const { return m_thumbnail; }
    // How many requests have not been answered yet, the withdrawn ones included.
    qsizetype requestsInFlight() const { return m_requestsInFlight; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // A picture arrived for the item shown.
    void thumbnailChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend struct FilePreviewLoad;
    // Shows what a request found while its item is still the one shown; ends the request.
    void deliver(const QUrl &url, const QImage &image);

    ThumbnailService &m_service;
    std::optional<FileItem> m_item;
    QImage m_thumbnail;
    ThumbnailService::Cancel m_cancel;
    qsizetype m_requestsInFlight = 0;
};
