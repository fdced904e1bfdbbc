#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

// Secrets in the desktop's Secret Service (the system keyring), one item per service and
// account. There is no plain-text fallback: without a keyring, writing fails and reading finds
// nothing. Call from the GUI thread (the keyring client runs on its event loop).
namespace SecretStore {

// Stores `secret` as text, replacing the account's item; throws AppError with the keyring's text.
QCoro::Task<void> write(QString service, QString account, QString secret);
// The account's secret; none when there is none or the keyring cannot be reached.
QCoro::Task<std::optional<QString>> read(QString service, QString account);
// Removes the account's item; a missing item or an unreachable keyring is not an error.
QCoro::Task<void> remove(QString service, QString account);

} // namespace SecretStore
