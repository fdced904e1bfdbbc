/*
 * Compares the key text a server presents with the texts kept in one settings map, and builds a
 * prompt when the session key has no equal entry. validate() only reads; a key enters the map
 * through storeTrustedHostKey(), which the connection manager calls once the user agrees. Every
 * access to the map happens under one process-wide lock.
 */
#include "remote/CorvalentHostKeyValidator.h"

#include "platform/Settings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QMutex>
#include <QVariantMap>

namespace {

const QString storeKey = QStringLiteral("sftpKnownHostKeys");

// readStore() does not take this lock itself: its callers hold it already, and a QMutex locked
// twice by one thread deadlocks.
QMutex &hostKeyTrustLock()
{
    static QMutex lock;
    return lock;
}

// The store, or none when it is missing or holds anything but texts.
std::optional<QVariantMap> readStore()
{
    const QVariant stored = Settings::open().value(storeKey);
    // One value of another type makes the whole store count as none, so validate() then treats
    // every host as a first contact.
    if (!stored.isValid() || stored.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = stored.toMap();
    for (const QVariant &value : map)
        if (value.typeId() != QMetaType::QString)
            return std::nullopt;
    return map;
}

// "user@host:port" → "host:port"; the user name may itself hold "@", the host part may not.
QString hostAndPort(const QString &sessionKey)
{
    // "me@corp@box:22" gives "box:22". Without an "@" the index is -1, and mid(0) returns the
    // whole text.
    return sessionKey.mid(sessionKey.lastIndexOf(QLatin1Char('@')) + 1);
}

} // namespace

QString HostKeyTrustPrompt::message() const
{
    return keyChanged ? QCoreApplication::translate("HostKeyTrustPrompt", "SSH Host Identity Changed")
                      : QCoreApplication::translate("HostKeyTrustPrompt", "Trust SSH Host?");
}

QString HostKeyTrustPrompt::informativeText() const
{
    // Both values go in by one arg() call, so a "%2" inside the host name is not taken for the
    // fingerprint's place.
    if (keyChanged)
        return QCoreApplication::translate("HostKeyTrustPrompt",
            "The SSH key for %1 is different from the saved key. This can indicate a server reinstall or a "
            "man-in-the-middle attack.\n\nNew fingerprint:\n%2")
            .arg(hostDisplayName, fingerprint);
    return QCoreApplication::translate("HostKeyTrustPrompt",
        "Corvalent has not connected to %1 before. Verify this SHA-256 fingerprint with the server "
        "administrator:\n\n%2")
        .arg(hostDisplayName, fingerprint);
}

// The button order depends on keyChanged, and secondButtonTrusts() must stay in step with it here
// and in secondButton().
QString HostKeyTrustPrompt::firstButton() const
{
    return keyChanged ? QCoreApplication::translate("HostKeyTrustPrompt", "Cancel Connection")
                      : QCoreApplication::translate("HostKeyTrustPrompt", "Trust & Connect");
}

QString HostKeyTrustPrompt::secondButton() const
{
    return keyChanged ? QCoreApplication::translate("HostKeyTrustPrompt", "Trust New Key")
                      : QCoreApplication::translate("HostKeyTrustPrompt", "Cancel");
}

CorvalentHostKeyValidator::CorvalentHostKeyValidator(QString hostDisplayName, QString storageKey)
    : m_hostDisplayName(std::move(hostDisplayName))
    , m_storageKey(std::move(storageKey))
{
}

std::optional<HostKeyTrustPrompt> CorvalentHostKeyValidator::validate(const QString &keyText) const
{
    bool changed = false;
    {
        QMutexLocker locker(&hostKeyTrustLock());
        const QVariantMap store = readStore().value_or(QVariantMap());
        const auto own = store.constFind(m_storageKey);
        // An entry for this very session key decides alone. Only without one are other user names
        // on the server looked at: with K1 stored for "ann@box:22", "bob@box:22" showing K1 gets
        // the first-contact form, and showing K2 the changed-key form.
        if (own != store.constEnd()) {
            if (own->toString() == keyText)
                return std::nullopt;
            changed = true;
        } else {
            const QString server = hostAndPort(m_storageKey);
            for (auto it = store.constBegin(); it != store.constEnd() && !changed; ++it)
                changed = hostAndPort(it.key()) == server && it->toString() != keyText;
        }
    }
    HostKeyTrustPrompt prompt;
    prompt.keyChanged = changed;
    prompt.hostDisplayName = m_hostDisplayName;
    prompt.fingerprint = hostKeyFingerprint(keyText);
    prompt.keyText = keyText;
    prompt.storageKey = m_storageKey;
    return prompt;
}

std::optional<QString> CorvalentHostKeyValidator::trustedHostKey(const QString &storageKey)
{
    QMutexLocker locker(&hostKeyTrustLock());
    const std::optional<QVariantMap> store = readStore();
    if (!store || !store->contains(storageKey))
        return std::nullopt;
    return store->value(storageKey).toString();
}

void CorvalentHostKeyValidator::storeTrustedHostKey(const QString &keyText, const QString &storageKey)
{
    // The lock spans the read and the write, so two keys trusted at the same moment cannot
    // overwrite each other's entry.
    QMutexLocker locker(&hostKeyTrustLock());
    QVariantMap store = readStore().value_or(QVariantMap());
    store.insert(storageKey, keyText);
    Settings::open().setValue(storeKey, store);
}

QString hostKeyFingerprint(const QString &keyText)
{
    const QStringList pieces = keyText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString unavailable = QStringLiteral("SHA256:unavailable");
    if (pieces.size() < 2)
        return unavailable;
    // The second piece is the Base64 key blob, after the key type. Decoding stops at a bad
    // character instead of skipping it, which would give the fingerprint of other bytes.
    const auto decoded = QByteArray::fromBase64Encoding(pieces[1].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return unavailable;
    // The 32 digest bytes make 44 Base64 characters, the last one "=", so 43 remain.
    QByteArray digest = QCryptographicHash::hash(decoded.decoded, QCryptographicHash::Sha256).toBase64();
    while (digest.endsWith('='))
        digest.chop(1);
    return QStringLiteral("SHA256:") + QString::fromLatin1(digest);
}
