/*
 * Keeps the state of an archive inspection for a view and signals its changes. inspect() takes a
 * ticket from m_request and starts inspectionTask(), which awaits the detached work and writes
 * back only while its ticket is current. A newer inspect() or cancelInspection() makes that ticket
 * stale, so a late result is dropped. The previous result stays in place while a new run is under
 * way.
 */
#include "storage/ArchiveInspectorModel.h"

#include "platform/AppError.h"
#include "platform/CancelledError.h"
#include "platform/DetachedTask.h"

#include <QDir>

namespace {

QUrl standardizedArchive(const QUrl &url)
{
    // Cleaning makes spellings of one path compare equal: "/a/../b.zip" becomes "/b.zip".
    return url.isEmpty() ? QUrl() : QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile()));
}

// Built outside the coroutine (see DetachedTask.h on GCC 12).
std::function<ArchiveInspection()> inspectAction(QString path, LatestRequest::StopFlag stop)
{
    // The flag is captured by value, so the work does not touch the model, which may be gone by
    // then.
    return [path, stop] { return ArchiveInspector::inspectArchive(path, [stop] { return !stop->load(); }); };
}

// Case and accents aside, as the platform's standard containment test reads text.
QString folded(const QString &text)
{
    // Decomposing splits "É" into "E" and a combining accent; the accent is removed and case
    // folding gives "e", so "resume" finds "Résumé.txt".
    QString decomposed = text.normalized(QString::NormalizationForm_KD);
    decomposed.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return decomposed.toCaseFolded();
}

} // namespace

ArchiveInspectorModel::ArchiveInspectorModel(const QUrl &archiveURL, QObject *parent)
    : QObject(parent)
    , m_archiveURL(standardizedArchive(archiveURL))
{
}

void ArchiveInspectorModel::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
}

void ArchiveInspectorModel::setErrorMessage(const QString &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

void ArchiveInspectorModel::setInspecting(bool inspecting)
{
    if (m_isInspecting == inspecting)
        return;
    m_isInspecting = inspecting;
    Q_EMIT isInspectingChanged();
}

QList<ArchiveEntry> ArchiveInspectorModel::filteredEntries() const
{
    if (!m_inspection)
        return {};
    const QString query = m_query.trimmed();
    if (query.isEmpty())
        return m_inspection->entries;
    const QString needle = folded(query);
    QList<ArchiveEntry> matching;
    for (const ArchiveEntry &entry : m_inspection->entries) {
        if (folded(entry.name).contains(needle))
            matching.append(entry);
    }
    return matching;
}

void ArchiveInspectorModel::inspect()
{
    if (m_archiveURL.isEmpty())
        return;
    setErrorMessage({});
    setInspecting(true);
    inspectionTask(this, m_request.begin(), m_archiveURL.toLocalFile());
}

void ArchiveInspectorModel::cancelInspection()
{
    // The retired task returns before its own setInspecting(false), so the flag has to be cleared
    // here.
    m_request.retire();
    setInspecting(false);
}

void ArchiveInspectorModel::inspectArchiveAt(const QUrl &archive)
{
    const QUrl standardized = standardizedArchive(archive);
    if (standardized != m_archiveURL) {
        m_archiveURL = standardized;
        Q_EMIT archiveURLChanged();
    }
    // Runs even when the address is unchanged, which inspects the same file afresh.
    inspect();
}

QCoro::Task<> ArchiveInspectorModel::inspectionTask(
    QPointer<ArchiveInspectorModel> model, LatestRequest::Ticket request, QString path)
{
    std::optional<ArchiveInspection> inspection;
    std::optional<QString> failure;
    try {
        // A cancelled run leaves both optionals empty, so it changes neither the result nor the
        // error below.
        inspection = co_await awaitDetached(inspectAction(path, request.stop));
    } catch (const CancelledError &) {
    } catch (const AppError &error) {
        failure = error.message();
    }
    // The model may have been destroyed or have started another run during the await. A stale task
    // must also leave the busy flag alone, as it now belongs to the newer run.
    if (!model || !model->m_request.isCurrent(request.number))
        co_return;
    if (inspection) {
        model->m_inspection = std::move(inspection);
        Q_EMIT model->inspectionChanged();
    } else if (failure) {
        // Drops the earlier result, so the error does not stand beside entries from a previous
        // run.
        model->m_inspection.reset();
        Q_EMIT model->inspectionChanged();
        model->setErrorMessage(*failure);
    }
    model->setInspecting(false);
}
