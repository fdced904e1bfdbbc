#pragma once

#include "storage/FolderComparison.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

class OperationRecovery;
class ProgressCenter;
class UndoCenter;

// The compare tool's state: two folders, local or on SFTP servers, the sorted result of their last
// comparison, and copying what one side lacks to the other. The scans and copies run off the GUI
// thread and publish only while the model exists. Folders one inside the other are refused, a
// local folder that cannot be read fails the comparison, and choosing a folder empties the list,
// so a copy only ever takes paths listed for the very folders it copies between.
// Where a local copy reports (its journal, progress and undo step); the shared ones when not given.
// `foldersChanged` is told the folders of the target side a copy run added to or made, once it has
// ended, whether it failed or the model has gone meanwhile.
struct FolderCompareServices {
    using FoldersChanged = std::function<void(const QList<QUrl> &folders)>;
    OperationRecovery *journal = nullptr;
    ProgressCenter *progress = nullptr;
    UndoCenter *undo = nullptr;
    FoldersChanged foldersChanged;
};

class FolderCompareModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUrl leftURL READ leftURL NOTIFY leftURLChanged)
    Q_PROPERTY(QUrl rightURL READ rightURL NOTIFY rightURLChanged)
    Q_PROPERTY(QList<FolderComparisonItem> items READ items NOTIFY itemsChanged)
    Q_PROPERTY(bool isComparing READ isComparing NOTIFY isComparingChanged)
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(bool showsIdentical READ showsIdentical WRITE setShowsIdentical NOTIFY showsIdenticalChanged)

public:
    FolderCompareModel(
        const QUrl &left, const QUrl &right, FolderCompareServices services = {}, QObject *parent = nullptr);

    const QUrl &leftURL() const { return m_leftURL; }
    const QUrl &rightURL() const { return m_rightURL; }
    // A chosen folder, standardized; the list is emptied and nothing is compared.
    void setFolder(bool left, const QUrl &folder);
    const QList<FolderComparisonItem> &items() const { return m_items; }
    bool isComparing() const { return m_isComparing; }
    bool isSyncing() const { return m_isSyncing; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    void clearErrorMessage();
    bool showsIdentical() const { return m_showsIdentical; }
    void setShowsIdentical(bool shows);

    QList<FolderComparisonItem> visibleItems() const;
    QList<FolderComparisonItem> leftOnlyItems() const;
    QList<FolderComparisonItem> rightOnlyItems() const;
    qsizetype count(CompareStatus status) const;

    void startComparison();
    // Copies the items only on the left to the right folder (`toRight`), or the other way.
    void copyMissing(bool toRight);

Q_SIGNALS:
    void leftURLChanged();
    void rightURLChanged();
    void itemsChanged();
    void isComparingChanged();
    void isSyncingChanged();
    void errorMessageChanged();
    void showsIdenticalChanged();

private:
    struct Run;
    void setComparing(bool comparing);
    void setSyncing(bool syncing);
    void setItems(QList<FolderComparisonItem> items);
    void fail(const QString &message);

    QUrl m_leftURL;
    QUrl m_rightURL;
    FolderCompareServices m_services;
    QList<FolderComparisonItem> m_items;
    bool m_isComparing = false;
    bool m_isSyncing = false;
    std::optional<QString> m_errorMessage;
    bool m_showsIdentical = false;
};
