/*
 * Runs a comparison, or a copy of one file over the other, without blocking the caller and brings
 * the outcome back as state and signals. compare() and apply() raise a busy flag and start a
 * coroutine, which does the work, turns an exception into text and hands a value or that text to
 * finishCompare or finishApply. The coroutines hold the model through a QPointer and take their
 * other arguments by value, so they can end after it is gone. An apply that has ended, well or
 * badly, clears its flag and asks for a new comparison.
 */
#include "inspect/FileComparisonModel.h"

#include "platform/AppError.h"
#include "platform/DetachedTask.h"
#include "remote/SFTPConnectionManager.h"

#include <QFileInfo>
#include <QPointer>

namespace {

// Built outside the coroutines (see DetachedTask.h on GCC 12).
std::function<FileComparisonResult()> compareAction(QUrl left, QUrl right)
{
    return [left, right] { return compareFiles(left, right); };
}

// The two versions travel with the paths, so that replaceFileKeepingBackup refuses a file that
// changed after it was compared.
std::function<QUrl()> applyAction(
    QUrl source, QUrl target, SidecarWrite::FileVersion sourceVersion, SidecarWrite::FileVersion targetVersion)
{
    return [source, target, sourceVersion, targetVersion] {
        return replaceFileKeepingBackup(source, target, sourceVersion, targetVersion);
    };
}

// An AppError already holds its text as a QString; for others what() gives plain bytes, decoded in
// the locale's encoding.
QString failureText(const std::exception &failure)
{
    if (const auto *error = dynamic_cast<const AppError *>(&failure))
        return error->message();
    return QString::fromLocal8Bit(failure.what());
}

} // namespace

struct FileComparisonModel::Run {
    // The address is taken by value because a reference parameter could dangle once the coroutine
    // suspends.
    static QCoro::Task<QUrl> localURL(SFTPConnectionManager *connections, QUrl url)
    {
        if (!SFTPConnectionManager::isSFTPURL(url))
            co_return url;
        co_return co_await connections->downloadToTemporaryLocation(url);
    }

    static QCoro::Task<> compare(
        QPointer<FileComparisonModel> self, SFTPConnectionManager *connections, QUrl leftURL, QUrl rightURL)
    {
        std::optional<FileComparisonResult> result;
        QString failure;
        try {
            // The second fetch starts only after the first has ended, and a failure of the first
            // skips both the second and the comparison.
            const QUrl left = co_await localURL(connections, leftURL);
            const QUrl right = co_await localURL(connections, rightURL);
            result = co_await awaitDetached(compareAction(left, right));
        } catch (const std::exception &error) {
            failure = failureText(error);
        }
        // The model may have been destroyed during the awaits, so the pointer is tested after the
        // last one.
        if (self)
            self->finishCompare(std::move(result), failure);
    }

    static QCoro::Task<> apply(QPointer<FileComparisonModel> self, QUrl target, std::function<QUrl()> action,
        std::function<void(const QUrl &folder)> folderChanged)
    {
        std::optional<QUrl> backup;
        QString failure;
        try {
            backup = co_await awaitDetached(std::move(action));
        } catch (const std::exception &error) {
            failure = failureText(error);
        }
        if (self)
            self->finishApply(std::move(backup), failure);
        // The handler is the coroutine's own copy, so this call works without the model. For a
        // target /a/b.txt it gets /a.
        if (folderChanged)
            folderChanged(QUrl::fromLocalFile(QFileInfo(target.toLocalFile()).absolutePath()));
    }
};

FileComparisonModel::FileComparisonModel(
    FileItem leftItem, FileItem rightItem, SFTPConnectionManager *connections, QObject *parent)
    : QObject(parent)
    , m_leftItem(std::move(leftItem))
    , m_rightItem(std::move(rightItem))
    , m_connections(connections ? connections : &SFTPConnectionManager::shared())
{
}

FileComparisonModel::~FileComparisonModel() = default;

bool FileComparisonModel::canApply() const
{
    // The items' own addresses are tested, because a remote item is compared through a temporary
    // copy whose address is local.
    return !m_isApplying && m_result && !SFTPConnectionManager::isSFTPURL(m_leftItem.url())
        && !SFTPConnectionManager::isSFTPURL(m_rightItem.url());
}

void FileComparisonModel::clearErrorMessage()
{
    setErrorMessage(std::nullopt);
}

void FileComparisonModel::compare()
{
    if (m_isComparing || m_isApplying)
        return;
    setComparing(true);
    setErrorMessage(std::nullopt);
    Run::compare(QPointer(this), m_connections, m_leftItem.url(), m_rightItem.url());
}

void FileComparisonModel::apply(bool copyFromLeft)
{
    if (!canApply())
        return;
    // Raised before the coroutine starts, so that canApply() is false from here on and a second
    // apply is refused.
    setApplying(true);
    // Addresses and versions are copied out of m_result, which a later comparison may replace
    // while the file is still being written.
    const QUrl source = copyFromLeft ? m_result->leftURL : m_result->rightURL;
    const QUrl target = copyFromLeft ? m_result->rightURL : m_result->leftURL;
    const SidecarWrite::FileVersion sourceVersion = copyFromLeft ? m_result->leftVersion : m_result->rightVersion;
    const SidecarWrite::FileVersion targetVersion = copyFromLeft ? m_result->rightVersion : m_result->leftVersion;
    Run::apply(QPointer(this), target, applyAction(source, target, sourceVersion, targetVersion), m_folderChanged);
}

void FileComparisonModel::setFolderChangeHandler(std::function<void(const QUrl &folder)> handler)
{
    m_folderChanged = std::move(handler);
}

void FileComparisonModel::finishCompare(std::optional<FileComparisonResult> result, const QString &failure)
{
    if (result) {
        // canApply() depends on whether a result exists, not on which one, so only the first
        // result announces a change.
        const bool hadResult = m_result.has_value();
        m_result = std::move(result);
        Q_EMIT resultChanged();
        if (!hadResult)
            Q_EMIT canApplyChanged();
    } else {
        setErrorMessage(tr("Could not compare files: %1").arg(failure));
    }
    // Cleared last: a slot directly connected to resultChanged still finds the run in progress,
    // and a compare() it makes is dropped.
    setComparing(false);
}

void FileComparisonModel::finishApply(std::optional<QUrl> backup, const QString &failure)
{
    if (backup) {
        // Moving from an optional leaves it engaged, so the test of backup further down still
        // tells success from failure.
        m_lastBackupURL = std::move(backup);
        Q_EMIT lastBackupURLChanged();
    }
    // This has to come before compare(), which does nothing while m_isApplying is set.
    setApplying(false);
    compare();
    // After the new run has started, which clears the message.
    if (!backup)
        setErrorMessage(tr("Could not apply file changes: %1").arg(failure));
}

void FileComparisonModel::setComparing(bool comparing)
{
    if (m_isComparing == comparing)
        return;
    m_isComparing = comparing;
    Q_EMIT isComparingChanged();
}

void FileComparisonModel::setApplying(bool applying)
{
    if (m_isApplying == applying)
        return;
    m_isApplying = applying;
    Q_EMIT isApplyingChanged();
    Q_EMIT canApplyChanged();
}

void FileComparisonModel::setErrorMessage(std::optional<QString> message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}
