#pragma once

#include "core/FileItem.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QListView>
#include <QStyledItemDelegate>
#include <QTimer>

#include <functional>
#include <optional>

class QMenu;

// The picture inside one filmstrip cell, 104 x 76 on a faint rounded backdrop: the thumbnail
// scaled to fill and clipped; else a warning for a risky item; else the item's tile at 34 for a
// server file or a file whose load ended without a picture; else a small loading indicator, a
// three-quarter ring turned by `spinnerAngle` degrees clockwise.
struct GalleryFilmstripThumbnail {
    enum class State { loading, loaded, failed };
    static constexpr QSize size { 104, 76 };
    static constexpr int tileSize = 34;

    FileItem item;
    State state = State::loading;
    QImage image;

    void paint(QPainter *painter, const QRectF &rect, bool dark, int spinnerAngle = 0) const;
};

// The cells of the filmstrip: the gallery's visual items with their thumbnails. A thumbnail is
// asked for the first time its cell is drawn (so only cells scrolled into view load) and is kept
// under the item and the pane's contents revision: a result is applied only while that item is
// still listed in that revision, so a late answer never lands on another file's cell.
class GalleryFilmstripModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Shows `items` of listing revision `revision`; thumbnails are kept while both are unchanged.
    void setItems(const QList<FileItem> &items, qint64 revision);
    void setCurrentURL(const std::optional<QUrl> &url);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const FileItem &item(int row) const { return m_items.at(row); }
    bool isCurrent(int row) const;
    // The cell's thumbnail; starts its load when none was asked for yet.
    GalleryFilmstripThumbnail thumbnail(int row) const;
    // Whether a load asked for in this revision has not ended yet.
    bool isLoading() const { return m_pendingLoads > 0; }

private:
    void finishThumbnail(const QString &location, qint64 revision, const QImage &image);

    QList<FileItem> m_items;
    qint64 m_revision = -1;
    std::optional<QString> m_currentLocation;
    // By location; an absent entry has not been asked for.
    mutable QHash<QString, GalleryFilmstripThumbnail> m_thumbnails;
    mutable qsizetype m_pendingLoads = 0;
};

// The horizontal strip of cells under the preview: a click selects the cell's item alone, a
// double click opens it, a right click shows the item menu, and a drag offers the item's URL.
// It takes no keyboard focus: the gallery's arrow keys step through the items instead. While a
// thumbnail it asked for is loading, its loading rings turn, a step every `spinnerFrameMs`; they
// stop once every load has ended, with a picture or without.
class GalleryFilmstrip : public QListView {
    Q_OBJECT
public:
    static constexpr int height = 134;
    static constexpr QSize cellSize { 120, 118 };
    static constexpr int spinnerFrameMs = 80;
    static constexpr int spinnerStep = 30;

    explicit GalleryFilmstrip(QWidget *parent = nullptr);

    GalleryFilmstripModel &filmstripModel() const { return *m_model; }
    bool isSpinning() const { return m_spinner.isActive(); }
    // How far the loading rings have turned, in degrees.
    int spinnerAngle() const { return m_spinnerAngle; }

Q_SIGNALS:
    void itemClicked(const FileItem &item);
    void itemDoubleClicked(const FileItem &item);
    void itemMenuRequested(const FileItem &item, const QPoint &globalPosition);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void followLoading();

    GalleryFilmstripModel *m_model;
    std::optional<QPoint> m_pressPosition;
    QTimer m_spinner;
    int m_spinnerAngle = 0;
};
