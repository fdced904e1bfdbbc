#pragma once

#include "connections/SavedSSHConnection.h"
#include "views/window/SidebarEntries.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class FavoritesStore;
class RecentLocationsStore;
class SavedSSHConnectionsStore;
class SFTPConnectionActivity;
class VolumeMonitor;

// The lines of the sidebar, top to bottom, as one flat list: six sections ("Favorites",
// "Quick access", "SSH connections", "Recent locations", "Frequently used", "This PC"), each a
// header followed, while expanded, by its rows, its hint or its empty text. Folder rows
// (favourites, quick access, volumes) unfold into their subfolders inline, one line per folder
// at its depth, so a folder of 10,000 subfolders is 10,000 lines of one list view and no widget.
//
// Changes and their signals: a change of a store, of the quick-access or volume list, or a
// section's expansion rebuilds the lines (one reset; folder rows keep their state by path while
// their section stays expanded). Folding or unfolding a folder inserts or removes its subtree's
// lines as one range; a finished listing changes its row (and inserts its subfolders when the row
// was unfolded first). A change of the connection activity changes the connection rows only.
//
// Folder listings: a folder row lists its subfolders once, off the GUI thread, when the view
// reports it on screen (`listVisibleFolders`); a row removed before its listing returns drops the
// result. Collapsing a section or a parent folder forgets the rows below it: shown again, they
// start folded and unlisted. The quick-access list is built off the GUI thread when the model
// starts; the volume list then and at every mount or unmount GIO reports. GUI thread only.
class SidebarModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Section { Favorites, QuickAccess, SSH, Recent, Frequent, ThisPC };
    enum class LineKind { Header, FavoritesHint, EmptyText, Folder, Row, Connection, ConnectionsButton };
    enum class RowKind { Favorite, QuickAccess, Volume, Subfolder, Recent, Frequent, ThisPC };
    enum class ConnectionState { Offline, SigningIn, Online };

    static constexpr int folderIndent = 14;

    // One folder row and what it knows of its subfolders.
    struct FolderNode {
        quint64 serial = 0; // identifies the row to its listing
        QUrl url;
        QString title;
        QString systemImage;
        QColor color;
        bool localizesTitle = false;
        int depth = 0;
        bool listed = false;
        bool listing = false;
        bool expanded = false;
        QList<QUrl> childURLs; // valid once listed
        QStringList childTitles; // their rows' titles, made with the listing
        std::vector<FolderNode> children; // rows shown while expanded; made once, never moved

        // The disclosure control shows until the listing returns, then only with subfolders.
        bool hasDisclosure() const { return !listed || !childURLs.isEmpty(); }
    };

    struct Line {
        LineKind kind = LineKind::Header;
        Section section = Section::Favorites;
        RowKind rowKind = RowKind::Favorite;
        FolderNode *node = nullptr; // Folder lines
        QUrl url; // Folder and Row lines
        QString title; // header, row and empty texts as shown
        QString systemImage;
        QColor color;
        QString trailingImage;
        // Connection lines. Shared, not held: a folder of thousands of subfolders makes as many
        // lines, and their size is what unfolding it costs.
        std::shared_ptr<const SavedSSHConnection> profile;
        bool firstSection = false; // Header lines
    };

    SidebarModel(FavoritesStore &favorites, RecentLocationsStore &recents, SavedSSHConnectionsStore &connections,
        SFTPConnectionActivity &activity, QObject *parent = nullptr);
    ~SidebarModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const Line &line(int row) const { return m_lines[size_t(row)]; }
    // The first line of `kind` in `section` whose title is `title`, or -1.
    int findLine(Section section, LineKind kind, const QString &title = {}) const;
    // The line of a folder at `url` under `section` (any depth), or -1.
    int findFolder(Section section, const QUrl &url) const;
    // The line of the folder row numbered `serial` (`FolderNode::serial`), or -1 once it is gone.
    int findFolder(quint64 serial) const;

    bool isExpanded(Section section) const { return m_expanded[int(section)]; }
    void toggleSection(Section section);
    // Unfolds or folds a folder row: nothing for a listed folder without subfolders.
    void toggleFolder(int row);
    ConnectionState connectionState(const SavedSSHConnection &profile) const;

    // Starts the listing of every unlisted folder row in the range.
    void listVisibleFolders(int first, int last);

    const QList<SidebarEntry> &quickAccess() const { return m_quickAccess; }
    const QList<SidebarEntry> &volumes() const { return m_volumes; }
    void setQuickAccess(QList<SidebarEntry> entries);
    void setVolumes(QList<SidebarEntry> entries);
    void reloadVolumes();

Q_SIGNALS:
    // A folder's listing finished (the folder row, or none when it went away meanwhile).
    void folderListed(const QUrl &url);

private:
    void rebuild();
    void appendSection(std::vector<Line> &lines, Section section);
    FolderNode *topFolder(Section section, const QString &title, const QString &symbol, const QColor &color,
        const QUrl &url, bool localizesTitle);
    void setUpNode(FolderNode &node, const QUrl &url, const QString &title, const QString &symbol, const QColor &color,
        bool localizesTitle, int depth);
    void forget(FolderNode &node);
    int lineOf(const FolderNode *node) const;
    Line folderLine(FolderNode &node, Section section) const;
    void appendSubtree(std::vector<Line> &lines, FolderNode &node, Section section) const;
    int subtreeLineCount(const FolderNode &node) const;
    void expand(int row);
    void collapse(int row);
    void finishListing(quint64 serial, QList<QUrl> children, QStringList titles);
    void refreshConnections();
    void loadQuickAccessAndVolumes();

    FavoritesStore &m_favorites;
    RecentLocationsStore &m_recents;
    SavedSSHConnectionsStore &m_connections;
    SFTPConnectionActivity &m_activity;
    VolumeMonitor *m_volumeMonitor;
    std::vector<Line> m_lines;
    bool m_expanded[6] = { true, true, true, true, true, true };
    QList<SidebarEntry> m_quickAccess;
    QList<SidebarEntry> m_volumes;
    // The top-level folder rows of the three folder sections, by path.
    QHash<QString, std::shared_ptr<FolderNode>> m_topFolders[3];
    QHash<quint64, FolderNode *> m_liveNodes;
    quint64 m_nextSerial = 1;
};
