#pragma once

#include "storage/DuplicateGroup.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <optional>
#include <stop_token>

// The duplicate finder's state: the folder, the groups of the last scan that ended well, whether
// a scan runs and the message of the last one that failed. A scan runs off the GUI thread
// (DuplicateScan); a new scan stops the one running and drops whatever it still delivers, and
// destroying the model stops its scan at the next read. `groups` is empty while a scan runs.
class DuplicateFinderModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUrl folderURL READ folderURL WRITE setFolderURL NOTIFY folderURLChanged)
    Q_PROPERTY(QList<DuplicateGroup> groups READ groups NOTIFY groupsChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(bool hasScanned READ hasScanned NOTIFY isScanningChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)

public:
    explicit DuplicateFinderModel(const QUrl &folder, QObject *parent = nullptr);
    ~DuplicateFinderModel() override;

    const QUrl &folderURL() const { return m_folderURL; }
    // Standardized; starts no scan.
    void setFolderURL(const QUrl &folder);
    const QList<DuplicateGroup> &groups() const { return m_groups; }
    bool isScanning() const { return m_isScanning; }
    // Whether `groups` is what a finished scan found: false at first, while a scan runs and after
    // one failed. Changes with isScanning.
    bool hasScanned() const { return m_hasScanned; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    void clearErrorMessage();

    // The files of all groups, and what keeping one copy of each would free.
    qsizetype duplicateFileCount() const;
    qint64 reclaimableBytes() const;

    void startScan();

Q_SIGNALS:
    void folderURLChanged();
    void groupsChanged();
    void isScanningChanged();
    void errorMessageChanged();

private:
    struct Scan;
    void finish(QList<DuplicateGroup> groups, std::optional<QString> failure);

    QUrl m_folderURL;
    QList<DuplicateGroup> m_groups;
    bool m_isScanning = false;
    bool m_hasScanned = false;
    std::optional<QString> m_errorMessage;
    std::stop_source m_stop;
};
