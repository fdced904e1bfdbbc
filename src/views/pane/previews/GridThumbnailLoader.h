#pragma once

#include "platform/ThumbnailService.h"
#include "views/pane/previews/GridFileThumbnail.h"

#include <QHash>
#include <QObject>
#include <QSet>

// The images of one grid's tiles and the load runs behind them. The delegate asks for a tile's
// images as it paints it; a tile whose task key is new (first shown, the folder preview switch
// flipped, the listing reloaded) loses what it showed and starts one run, which withdraws the
// tile's previous run. A run asks the thumbnail service for a file, or for a folder (with previews
// on) looks up its cover off the GUI thread and asks for the cover's thumbnail. A tile that can
// show no picture (an item on a server, a folder while previews are off, a file of a kind without
// thumbnails) starts no run. A result is stored only while its run's key is still the tile's key, so a
// late answer never shows on a tile that has moved on; `tileChanged` then asks for a repaint.
//
// Thumbnails are asked for at twice the tile's side in device pixels. The grid withdraws the runs
// of tiles scrolled out of view (`withdrawRunsOutside`): the service skips what has not started, so
// a fast scroll decodes little more than the tiles it stops at, and a withdrawn tile starts again
// when painted again. The images of the `retainedTiles` most recently painted tiles are kept;
// older ones are dropped (their runs withdrawn) and loaded again when painted again, from the
// service's disk cache. GUI thread only.
class GridThumbnailLoader : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype retainedTiles = 2048;

    explicit GridThumbnailLoader(ThumbnailService &service = ThumbnailService::shared(), QObject *parent = nullptr);
    ~GridThumbnailLoader() override;

    // The images `tile` has so far, painted at `devicePixelRatio`; starts its run when its key is new.
    GridTileImages imagesFor(const GridFileThumbnail &tile, qreal devicePixelRatio);
    // Withdraws the runs of every tile but those at `visibleLocations` (FileItem::location).
    void withdrawRunsOutside(const QSet<QString> &visibleLocations);
    // How many runs have not ended yet, the withdrawn ones included.
    qsizetype runsInFlight() const { return m_runsInFlight; }
    // How many runs are still wanted: neither ended nor withdrawn.
    qsizetype wantedRuns() const { return m_wanted.size(); }

Q_SIGNALS:
    // New images arrived for the item at `location` (FileItem::location).
    void tileChanged(const QString &location);

private:
    struct Tile {
        // What the tile's images were asked for (`keyed`): the key's parts besides the location.
        bool keyed = false;
        qint64 revision = 0;
        bool showsCover = false;
        QString key; // of the tile's run; empty without one
        GridTileImages images;
        ThumbnailService::Cancel cancel; // none without a run
        quint64 lastUse = 0;
    };
    friend struct GridThumbnailRun;

    // Stores what a run found, unless the tile has moved on to another key; ends the run.
    void deliver(const QString &location, const QString &key, const QImage &image, bool isCover);
    void dropOldest();
    void withdraw(Tile &tile);

    ThumbnailService &m_service;
    QHash<QString, Tile> m_tiles; // by FileItem::location
    QSet<QString> m_wanted; // the tiles whose run is still wanted
    quint64 m_uses = 0;
    qsizetype m_runsInFlight = 0;
};
