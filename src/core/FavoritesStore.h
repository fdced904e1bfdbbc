#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// The user's favourite folders, in the order they were added. Saved under "favoritePaths" as a list
// of texts (local paths, remote folders as their "sftp://" text) on every change. GUI thread only.
class FavoritesStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QUrl> favorites READ favorites NOTIFY favoritesChanged)

public:
    static constexpr const char *key = "favoritePaths";

    // Loads the saved favourites; an unreadable saved value is kept aside (see StoredSettingsValue).
    explicit FavoritesStore(QObject *parent = nullptr);
    static FavoritesStore &shared();

    const QList<QUrl> &favorites() const { return m_favorites; }
    // Two favourites are the same when their stored texts are equal.
    bool contains(const QUrl &url) const;
    void add(const QUrl &url);
    void remove(const QUrl &url);
    void toggle(const QUrl &url);
    void save() const;

Q_SIGNALS:
    void favoritesChanged();

private:
    QList<QUrl> m_favorites;
};
