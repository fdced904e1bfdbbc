/*
 * Builds a one-day certificate chain by running openssl three times in one folder: a self-signed
 * authority, a signing request for the server, then the authority's signature on that request.
 * Later runs read files the earlier ones left there, so the order is fixed. A failed step throws
 * and leaves the rest undone.
 */
#include "support/TestCertificates.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <stdexcept>

namespace {

void runOpenSSL(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("/usr/bin/openssl"), arguments);
    // A program that cannot be started also makes waitForFinished return false, so it throws here
    // just like a 30 second timeout or a non-zero exit code.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        throw std::runtime_error("openssl failed: " + process.readAllStandardError().toStdString());
}

} // namespace

TestCertificates TestCertificates::make(const QString &dir)
{
    // Without -nodes openssl would ask for a passphrase to encrypt each new key, and no one is
    // there to type it.
    const QStringList ec { QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes") };
    runOpenSSL(dir,
        QStringList { QStringLiteral("req"), QStringLiteral("-x509") } + ec
            + QStringList { QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                QStringLiteral("/CN=Corvalent Test CA"), QStringLiteral("-addext"),
                QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                QStringLiteral("keyUsage=critical,keyCertSign,cRLSign") });
    runOpenSSL(dir,
        QStringList { QStringLiteral("req") } + ec
            + QStringList { QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1") });
    QFile extensions(dir + QStringLiteral("/ext"));
    if (!extensions.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the certificate extensions");
    extensions.write("subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n");
    // The next openssl run reads this file from disk, so closing has to flush the buffered text
    // first.
    extensions.close();
    runOpenSSL(dir,
        { QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
            QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
            QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.pem"),
            QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-extfile"), QStringLiteral("ext") });
    return { dir + QStringLiteral("/ca.pem"), dir + QStringLiteral("/server.pem"),
        dir + QStringLiteral("/server.key") };
}

void TestCertificates::trustInThisProcess() const
{
    // defaultConfiguration returns a copy, so the authority counts only once the changed copy is
    // set again.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(QSslCertificate::fromPath(caFile));
    QSslConfiguration::setDefaultConfiguration(configuration);
}
