#pragma once

#include "platform/LatestRequest.h"
#include "storage/StorageScan.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <optional>

// The disk-space analyzer of one folder: the folder, the two scan options, the running scan and
// the outcome of the last one applied. A scan runs off the GUI thread; starting another or
// cancelling stops it, and only the outcome of the latest request ever lands. A failed scan keeps
// the previous result and sets `errorMessage`, which the window shows and clears.
class StorageAnalyzerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUrl folderURL READ folderURL NOTIFY folderURLChanged)
    Q_PROPERTY(
        bool includeHiddenFiles READ includeHiddenFiles WRITE setIncludeHiddenFiles NOTIFY includeHiddenFilesChanged)
    Q_PROPERTY(bool stayOnCurrentVolume READ stayOnCurrentVolume WRITE setStayOnCurrentVolume NOTIFY
            stayOnCurrentVolumeChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage WRITE setErrorMessage NOTIFY errorMessageChanged)

public:
    explicit StorageAnalyzerModel(const QUrl &folderURL, QObject *parent = nullptr);

    const QUrl &folderURL() const { return m_folderURL; }
    bool includeHiddenFiles() const { return m_includeHiddenFiles; }
    void setIncludeHiddenFiles(bool include);
    // Both options take effect at the next scan.
    bool stayOnCurrentVolume() const { return m_stayOnCurrentVolume; }
    void setStayOnCurrentVolume(bool stay);
    const std::optional<StorageScanResult> &result() const { return m_result; }
    bool isScanning() const { return m_isScanning; }
    // Empty when there is none.
    const QString &errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const QString &message);

    // Scans `folderURL` with the current options, stopping a scan that runs; the previous result
    // stays until the new one replaces it.
    void startScan();
    // Stops the running scan at its next entry; nothing of it lands.
    void cancelScan();
    // Makes `folder` the analyzed folder and scans it.
    void scanFolderAt(const QUrl &folder);

Q_SIGNALS:
    void folderURLChanged();
    void includeHiddenFilesChanged();
    void stayOnCurrentVolumeChanged();
    void resultChanged();
    void isScanningChanged();
    void errorMessageChanged();

private:
    static QCoro::Task<> scanTask(QPointer<StorageAnalyzerModel> model, LatestRequest::Ticket request, QString path,
        bool includeHidden, bool stayOnVolume);
    void setScanning(bool scanning);

    QUrl m_folderURL;
    bool m_includeHiddenFiles = true;
    bool m_stayOnCurrentVolume = true;
    std::optional<StorageScanResult> m_result;
    bool m_isScanning = false;
    QString m_errorMessage;
    LatestRequest m_request;
};
