#pragma once

#include "platform/LatestRequest.h"
#include "storage/ArchiveInspection.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <optional>

// The archive inspector of one archive file: which archive, the filter text, the running
// inspection and the last result. An inspection runs off the GUI thread; a new one or a cancel
// stops it (its tool is killed) and only the latest request ever lands. A failed inspection clears
// the result and sets `errorMessage`; a cancelled one keeps what was there.
class ArchiveInspectorModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUrl archiveURL READ archiveURL NOTIFY archiveURLChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool isInspecting READ isInspecting NOTIFY isInspectingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage WRITE setErrorMessage NOTIFY errorMessageChanged)

public:
    // `archiveURL` may be empty: no archive yet.
    explicit ArchiveInspectorModel(const QUrl &archiveURL = {}, QObject *parent = nullptr);

    const QUrl &archiveURL() const { return m_archiveURL; }
    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    const std::optional<ArchiveInspection> &inspection() const { return m_inspection; }
    bool isInspecting() const { return m_isInspecting; }
    const QString &errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const QString &message);

    // The entries whose names hold the trimmed query, ignoring case and accents; all for a blank
    // query, none without a result.
    QList<ArchiveEntry> filteredEntries() const;

    // Lists and tests `archiveURL` (nothing without one), stopping a running inspection; an
    // earlier result stays until the new one replaces it.
    void inspect();
    void cancelInspection();
    // Makes `archive` the inspected archive and inspects it.
    void inspectArchiveAt(const QUrl &archive);

Q_SIGNALS:
    void archiveURLChanged();
    void queryChanged();
    void inspectionChanged();
    void isInspectingChanged();
    void errorMessageChanged();

private:
    static QCoro::Task<> inspectionTask(
        QPointer<ArchiveInspectorModel> model, LatestRequest::Ticket request, QString path);
    void setInspecting(bool inspecting);

    QUrl m_archiveURL;
    QString m_query;
    std::optional<ArchiveInspection> m_inspection;
    bool m_isInspecting = false;
    QString m_errorMessage;
    LatestRequest m_request;
};
