#pragma once

#include "core/FileTag.h"

#include <QMap>
#include <QObject>
#include <QUrl>

// The colour tag of each tagged item, keyed by the URL's full encoded text (a folder URL with a
// trailing "/" is a different key from one without). Saved whole under "corvalentFileTags.v1" on
// every change. Values that are not a known tag stay stored but give no tag. GUI thread only.
class FileTagStore : public QObject {
    Q_OBJECT

public:
    static constexpr const char *key = "corvalentFileTags.v1";

    // Loads the saved tags: an entry whose value is not a text is dropped alone; a saved value
    // that is no dictionary is kept aside.
    explicit FileTagStore(QObject *parent = nullptr);
    static FileTagStore &shared();

    static QString keyFor(const QUrl &url);
    std::optional<FileTag> tag(const QUrl &url) const;
    // Sets (or with none removes) the tag of every URL, then saves; announces a change even when
    // the list was empty.
    void setTag(std::optional<FileTag> tag, const QList<QUrl> &urls);
    const QMap<QString, QString> &values() const { return m_values; }

Q_SIGNALS:
    void valuesChanged();

private:
    QMap<QString, QString> m_values;
};
