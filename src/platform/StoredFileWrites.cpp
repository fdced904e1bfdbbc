/*
 * Passes each write's outcome to onGuiThread(), where m_failing is changed. A path stays in that
 * set from its first failure to its next success, which limits repeated failures to one notice.
 */
#include "platform/StoredFileWrites.h"

StoredFileWrites &StoredFileWrites::shared()
{
    // Never deleted, so late reports still find it.
    static StoredFileWrites *instance = new StoredFileWrites;
    return *instance;
}

void StoredFileWrites::reportFailure(const QString &path, const QString &reason)
{
    onGuiThread([this, path, reason] { failed(path, reason); });
}

void StoredFileWrites::reportSuccess(const QString &path)
{
    onGuiThread([this, path] { m_failing.remove(path); });
}

void StoredFileWrites::failed(const QString &path, const QString &reason)
{
    if (m_failing.contains(path))
        return;
    m_failing.insert(path);
    add({ tr("%1 could not be written: %2. Corvalent tries again at the next change.").arg(path, reason) });
}

#include "moc_StoredFileWrites.cpp"
