#pragma once

#include <QString>

// A throw-away certificate authority and a server certificate for 127.0.0.1 that it signed, made
// with /usr/bin/openssl in `folder` (ca.pem, server.pem, server.key). Nothing trusts the
// authority until `trustInThisProcess`.
struct TestCertificates {
    QString caFile;
    QString certificateFile;
    QString keyFile;

    // Throws std::runtime_error when openssl fails.
    static TestCertificates make(const QString &folder);
    // Adds the authority to this process's default TLS configuration, and nowhere else.
    void trustInThisProcess() const;
};
