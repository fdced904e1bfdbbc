#pragma once

#include <QString>
#include <optional>

// A question to the user about a server's host key, published by the connection manager for
// the interface to show. The connection attempt waits for the answer.
struct HostKeyTrustPrompt {
    quint64 id = 0;
    bool keyChanged = false; // another key was trusted before: the critical form
    QString hostDisplayName; // host as entered, ":", port
    QString fingerprint; // "SHA256:..."
    QString keyText; // OpenSSH text of the presented key
    QString storageKey; // session key

    QString message() const;
    QString informativeText() const;
    QString firstButton() const;
    QString secondButton() const;
    // Which of the two buttons trusts the key; the other is the safe default.
    bool secondButtonTrusts() const { return keyChanged; }
};

// Decides whether a presented host key is trusted. The trust store is the setting
// "sftpKnownHostKeys": session key → OpenSSH key text. A key is trusted only when it equals the
// text stored for its session key. A key that differs from one trusted for the same host and
// port under another user name counts as a changed key, not a first contact: the host is the
// same machine, so a different key there is as suspicious as for the same user.
class CorvalentHostKeyValidator {
public:
    CorvalentHostKeyValidator(QString hostDisplayName, QString storageKey);

    // None when `keyText` is trusted; otherwise the prompt to show (without an id).
    std::optional<HostKeyTrustPrompt> validate(const QString &keyText) const;

    static std::optional<QString> trustedHostKey(const QString &storageKey);
    static void storeTrustedHostKey(const QString &keyText, const QString &storageKey);

private:
    QString m_hostDisplayName;
    QString m_storageKey;
};

// "SHA256:" + unpadded Base64 of the SHA-256 of the key blob, as `ssh-keygen -l` prints it;
// "SHA256:unavailable" when the text holds no decodable key.
QString hostKeyFingerprint(const QString &keyText);
