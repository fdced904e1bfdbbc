/*
 * Holds one octal mode as text and carries it to the server for a set of items. After
 * construction, typed text, single bits and presets all go through setModeText, and the bits are
 * read back by parsing that text, so no second copy of the mode can drift from it. apply() turns
 * away a call it can't serve, then starts a coroutine that waits for the server's result. The
 * coroutine closes the progress entry, clears the applying flag, runs the callback, and last
 * either emits finishedCleanly or sets the error text.
 */
#include "sftp_tools/SFTPPermissionsModel.h"

#include "core/ProgressCenter.h"
#include "remote/SFTPConnectionManager.h"

#include <QSet>

#include <algorithm>

struct SFTPPermissionsTasks {
    // Takes its arguments by value because they must outlive the suspension: the coroutine frame
    // keeps its own reference to the model and its own list of URLs.
    static QCoro::Task<void> apply(
        std::shared_ptr<SFTPPermissionsModel> model, QList<QUrl> urls, quint32 mode, bool recursive)
    {
        ProgressCenter &progress = *model->m_services.progress;
        const ProgressHandle handle
            = progress.begin(recursive ? SFTPPermissionsModel::tr("Applying remote permissions recursively…")
                                       : SFTPPermissionsModel::tr("Applying remote permissions…"),
                0, std::nullopt);
        QCoro::Task<SFTPConnectionManager::PermissionChange> changing
            = model->m_services.manager->setPermissions(urls, mode, recursive);
        const SFTPConnectionManager::PermissionChange result = co_await std::move(changing);
        const int changed = result.first;
        const QStringList &errors = result.second;
        progress.finish(handle, SFTPPermissionsModel::tr("Updated permissions on %n item(s)", nullptr, changed),
            changed, int(errors.size()));
        // Cleared before the callback and the final signal, so code that reacts to them finds the
        // model idle. The callback runs with errors too, since some items may have changed before
        // others failed.
        model->setApplying(false);
        if (model->m_onApplied)
            model->m_onApplied();
        if (errors.isEmpty())
            Q_EMIT model->finishedCleanly();
        else
            model->setErrorText(errors.join(QLatin1Char('\n')));
    }
};

std::shared_ptr<SFTPPermissionsModel> SFTPPermissionsModel::create(
    QList<FileItem> items, std::function<void()> onApplied, SFTPPermissionsServices services)
{
    return std::shared_ptr<SFTPPermissionsModel>(
        new SFTPPermissionsModel(std::move(items), std::move(onApplied), services));
}

SFTPPermissionsModel::SFTPPermissionsModel(
    QList<FileItem> items, std::function<void()> onApplied, SFTPPermissionsServices services)
    : m_items(std::move(items))
    , m_onApplied(std::move(onApplied))
    , m_services(services)
{
    if (!m_services.manager)
        m_services.manager = &SFTPConnectionManager::shared();
    if (!m_services.progress)
        m_services.progress = &ProgressCenter::shared();
    // Items without known permissions are skipped. 0644, unknown and 0644 start the text as
    // "0644"; 0644 with 0755, or no known mode at all, leave it empty.
    QSet<quint32> modes;
    for (const FileItem &item : std::as_const(m_items)) {
        if (item.remotePermissions)
            modes.insert(*item.remotePermissions);
    }
    if (modes.size() == 1)
        m_modeText = QStringLiteral("%1").arg(*modes.cbegin(), 4, 8, QLatin1Char('0'));
}

void SFTPPermissionsModel::setModeText(const QString &text)
{
    QString digits;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('7') && digits.size() < 4)
            digits.append(c);
    }
    if (digits == m_modeText)
        return;
    m_modeText = digits;
    Q_EMIT modeTextChanged();
}

std::optional<quint32> SFTPPermissionsModel::parseMode(const QString &text)
{
    if (text.size() < 3 || text.size() > 4)
        return std::nullopt;
    quint32 mode = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('7'))
            return std::nullopt;
        // "755" builds up as 7, 7 * 8 + 5 = 61, 61 * 8 + 5 = 493, which is 0755.
        mode = mode * 8 + quint32(c.unicode() - '0');
    }
    return mode <= 07777 ? std::optional(mode) : std::nullopt;
}

bool SFTPPermissionsModel::isBitSet(quint32 mask) const
{
    const std::optional<quint32> mode = parsedMode();
    return mode && (*mode & mask) != 0;
}

void SFTPPermissionsModel::setBit(quint32 mask, bool on)
{
    quint32 mode = parsedMode().value_or(0);
    // From "644", switching 0100 on gives "0744"; from "0755", switching 01 off gives "0754".
    mode = on ? mode | mask : mode & ~mask;
    setModeText(QStringLiteral("%1").arg(mode, 4, 8, QLatin1Char('0')));
}

void SFTPPermissionsModel::choosePreset(const QString &code)
{
    setModeText(code);
}

bool SFTPPermissionsModel::containsFolder() const
{
    return std::any_of(m_items.cbegin(), m_items.cend(), [](const FileItem &item) { return item.isBrowsableFolder(); });
}

void SFTPPermissionsModel::setRecursively(bool recursively)
{
    if (recursively == m_recursively)
        return;
    m_recursively = recursively;
    Q_EMIT recursivelyChanged();
}

void SFTPPermissionsModel::apply()
{
    const std::optional<quint32> mode = parsedMode();
    if (!mode || m_isApplying || m_items.isEmpty())
        return;
    if (m_services.progress->isRunning()) {
        setErrorText(tr("Wait for the current file operation to finish."));
        return;
    }
    // Set before the coroutine is called: a QCoro task runs at once up to its first suspension, so
    // it could already clear the flag before the call returns. The flag also turns away a second
    // apply() meanwhile.
    setApplying(true);
    setErrorText(std::nullopt);
    QList<QUrl> urls;
    for (const FileItem &item : std::as_const(m_items))
        urls.append(item.url());
    SFTPPermissionsTasks::apply(shared_from_this(), urls, *mode, m_recursively);
}

void SFTPPermissionsModel::setApplying(bool applying)
{
    if (applying == m_isApplying)
        return;
    m_isApplying = applying;
    Q_EMIT isApplyingChanged();
}

void SFTPPermissionsModel::setErrorText(const std::optional<QString> &text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}
