#pragma once

#include <QString>
#include <optional>

// The parameters of one connection to an SFTP server.
struct SFTPConnectionRequest {
    QString host; // as entered; lower-cased only inside the session key
    int port = 22;
    QString username;
    std::optional<QString> password; // absent or empty: use the password saved for this server
    QString initialPath; // empty: the server's default folder
    bool rememberPassword = false;
    std::optional<QString> privateKeyPath;
    std::optional<QString> privateKeyPassphrase; // absent or empty: none

    // True when a private-key path is given that is not only white space.
    bool usesPrivateKey() const;
    // user + "@" + lower-cased host + ":" + port: names the server account everywhere.
    QString sessionKey() const;
};
