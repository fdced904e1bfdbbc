#include "remote/SSHPrivateKey.h"

#include "platform/AppError.h"
#include "remote/SFTPConnectionError.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <libssh/libssh.h>

namespace {

[[noreturn]] void fail(const QString &detail)
{
    throw SFTPConnectionError(SFTPConnectionError::Kind::privateKeyFailed, detail);
}

QByteArray readString(const QByteArray &data, qsizetype &offset)
{
    if (offset + 4 > data.size())
        fail(QCoreApplication::translate("SSHPrivateKey", "The key file is damaged."));
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData() + offset);
    const quint32 length = (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | bytes[3];
    offset += 4;
    if (length > quint32(data.size() - offset))
        fail(QCoreApplication::translate("SSHPrivateKey", "The key file is damaged."));
    const QByteArray result = data.mid(offset, length);
    offset += length;
    return result;
}

struct KeyHeader {
    QByteArray type; // "ssh-ed25519", "ssh-rsa", ...
    bool encrypted = false;
};

// The unencrypted header of the OpenSSH format names the key type and the cipher, so both are
// known before any passphrase is tried.
KeyHeader readHeader(const QString &text)
{
    static const QRegularExpression armour(
        QStringLiteral("-----BEGIN OPENSSH PRIVATE KEY-----([A-Za-z0-9+/=\\s]*)-----END OPENSSH PRIVATE KEY-----"));
    const QRegularExpressionMatch match = armour.match(text);
    if (!match.hasMatch())
        fail(QCoreApplication::translate("SSHPrivateKey", "The file is not an OpenSSH private key."));
    const QByteArray blob = QByteArray::fromBase64(match.captured(1).toLatin1());
    static const QByteArray magic("openssh-key-v1", 15); // with its terminating zero
    if (!blob.startsWith(magic))
        fail(QCoreApplication::translate("SSHPrivateKey", "The file is not an OpenSSH private key."));
    qsizetype offset = magic.size();
    KeyHeader header;
    header.encrypted = readString(blob, offset) != "none";
    readString(blob, offset); // key derivation
    readString(blob, offset); // its options
    offset += 4; // number of keys
    const QByteArray publicKey = readString(blob, offset);
    qsizetype keyOffset = 0;
    header.type = readString(publicKey, keyOffset);
    return header;
}

} // namespace

std::shared_ptr<ssh_key_struct> loadSSHPrivateKey(const QString &path, const QString &passphrase)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QCoreApplication::translate("SSHPrivateKey", "The file %1 could not be read: %2")
                 .arg(path, file.errorString()));
    const QString text = QString::fromUtf8(file.readAll());
    const KeyHeader header = readHeader(text);
    if (header.type != "ssh-ed25519" && header.type != "ssh-rsa")
        fail(QStringLiteral("This key type is not supported yet. Use an OpenSSH Ed25519 or RSA private key."));
    ssh_key key = nullptr;
    const QByteArray secret = passphrase.toUtf8();
    const int result = ssh_pki_import_privkey_base64(
        text.toUtf8().constData(), secret.isEmpty() ? nullptr : secret.constData(), nullptr, nullptr, &key);
    if (result != SSH_OK || !key) {
        if (header.encrypted && secret.isEmpty())
            fail(QCoreApplication::translate(
                "SSHPrivateKey", "The key is protected by a passphrase. Enter its passphrase."));
        if (header.encrypted)
            fail(QCoreApplication::translate("SSHPrivateKey", "The passphrase is not correct."));
        fail(QCoreApplication::translate("SSHPrivateKey", "The key file is damaged."));
    }
    return std::shared_ptr<ssh_key_struct>(key, ssh_key_free);
}
