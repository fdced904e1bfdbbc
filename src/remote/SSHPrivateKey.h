#pragma once

#include <QString>
#include <memory>

struct ssh_key_struct;

// Reads an OpenSSH private-key file for public-key sign-in. Only Ed25519 and RSA keys are
// accepted. Every failure throws SFTPConnectionError::privateKeyFailed with a readable detail
// (libssh gives none for a wrong passphrase). Blocks for the key derivation of a protected key:
// call it off the GUI thread.
std::shared_ptr<ssh_key_struct> loadSSHPrivateKey(const QString &path, const QString &passphrase);
