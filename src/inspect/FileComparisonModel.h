#pragma once

#include "core/FileItem.h"
#include "inspect/FileComparison.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class SFTPConnectionManager;

// File compare of two items, local or on SFTP servers: the latest successful result, the run in
// progress, and the copy of one local file over the other (apply). A run downloads remote items
// to temporary copies one after the other, then compares on the thread pool; a request made
// while a run or an apply is in progress is dropped. A model destroyed meanwhile drops the
// outcome (an apply has still reached the disk). Failures become `errorMessage`, which only the
// view clears; a failed run keeps the earlier result.
class FileComparisonModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isComparing READ isComparing NOTIFY isComparingChanged)
    Q_PROPERTY(bool isApplying READ isApplying NOTIFY isApplyingChanged)
    Q_PROPERTY(bool canApply READ canApply NOTIFY canApplyChanged)
    Q_PROPERTY(QUrl lastBackupURL READ lastBackupURLValue NOTIFY lastBackupURLChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)

public:
    // Remote items are fetched through `connections`, the shared manager when none.
    FileComparisonModel(
        FileItem leftItem, FileItem rightItem, SFTPConnectionManager *connections = nullptr, QObject *parent = nullptr);
    ~FileComparisonModel() override;

    const FileItem &leftItem() const { return m_leftItem; }
    const FileItem &rightItem() const { return m_rightItem; }
    const std::optional<FileComparisonResult> &result() const { return m_result; }
    bool isComparing() const { return m_isComparing; }
    bool isApplying() const { return m_isApplying; }
    const std::optional<QUrl> &lastBackupURL() const { return m_lastBackupURL; }
    QUrl lastBackupURLValue() const { return m_lastBackupURL.value_or(QUrl()); }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    void clearErrorMessage();

    // Both items local, a result to apply from, nothing applying.
    bool canApply() const;

    void compare();
    // Copies the left file over the right one, or the right over the left, behind a backup.
    void apply(bool copyFromLeft);
    // Told on this thread as every apply ends, with the local folder it wrote in (the new file and
    // its backup, or a backup a failure left), even when the model is gone by then: the apply has
    // reached the disk all the same.
    void setFolderChangeHandler(std::function<void(const QUrl &folder)> handler);

Q_SIGNALS:
    void resultChanged();
    void isComparingChanged();
    void isApplyingChanged();
    void canApplyChanged();
    void lastBackupURLChanged();
    void errorMessageChanged();

private:
    struct Run;
    void setComparing(bool comparing);
    void setApplying(bool applying);
    void setErrorMessage(std::optional<QString> message);
    void finishCompare(std::optional<FileComparisonResult> result, const QString &failure);
    void finishApply(std::optional<QUrl> backup, const QString &failure);

    FileItem m_leftItem;
    FileItem m_rightItem;
    SFTPConnectionManager *m_connections;
    std::optional<FileComparisonResult> m_result;
    bool m_isComparing = false;
    bool m_isApplying = false;
    std::optional<QUrl> m_lastBackupURL;
    std::optional<QString> m_errorMessage;
    std::function<void(const QUrl &folder)> m_folderChanged;
};
