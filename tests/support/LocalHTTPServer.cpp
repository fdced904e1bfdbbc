/*
 * Answers HTTP requests from a table of canned responses, over plain TCP or TLS. For each
 * connection incomingConnection makes a socket and gathers its bytes until a request is complete,
 * then records it and hands it to answer, which looks up the path, replies and closes. This runs
 * from signals in the server's thread, so a test must keep that thread's event loop running to get
 * a reply.
 */
#include "support/LocalHTTPServer.h"

#include "support/TestCertificates.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

} // namespace

LocalHTTPServer::LocalHTTPServer(bool tls)
    : m_tls(tls)
{
    if (tls) {
        QTemporaryDir folder;
        const TestCertificates certificates = TestCertificates::make(folder.path());
        // Certificate and key are read into memory, since the folder is deleted at the end of this
        // block.
        m_certificate = QSslCertificate(readAll(certificates.certificateFile));
        m_key = QSslKey(readAll(certificates.keyFile), QSsl::Ec);
        certificates.trustInThisProcess();
    }
    // No port is given, so the system picks a free one, which url reads back.
    if (!listen(QHostAddress::LocalHost))
        throw std::runtime_error("cannot listen on 127.0.0.1");
}

QUrl LocalHTTPServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(serverPort())
                    .arg(path));
}

void LocalHTTPServer::incomingConnection(qintptr descriptor)
{
    QTcpSocket *socket = nullptr;
    if (m_tls) {
        auto *secure = new QSslSocket(this);
        secure->setSocketDescriptor(descriptor);
        secure->setLocalCertificate(m_certificate);
        secure->setPrivateKey(m_key);
        secure->startServerEncryption();
        socket = secure;
    } else {
        socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
    }
    // One buffer per connection, as a request may arrive in several pieces; it is freed with its
    // socket.
    auto *request = new QByteArray;
    connect(socket, &QObject::destroyed, socket, [request] { delete request; });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
        request->append(socket->readAll());
        const qsizetype headerEnd = request->indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        // A request with a body (a POST) is answered once the whole body has come.
        qsizetype bodyLength = 0;
        for (const QByteArray &line : request->left(headerEnd).split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                bodyLength = line.mid(15).trimmed().toLongLong();
        }
        // The 4 is the blank line's "\r\n\r\n": with the headers ending at 100 and a body of 20,
        // the request is complete at 124 bytes.
        if (request->size() < headerEnd + 4 + bodyLength)
            return;
        m_lastRequest = *request;
        answer(socket, *request);
        request->clear();
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void LocalHTTPServer::answer(QTcpSocket *socket, const QByteArray &request)
{
    // Stalled requests and those answered with 404 count too.
    ++m_requestCount;
    // "GET /a HTTP/1.1" gives "/a". A query string stays part of the path, so setResponse must be
    // given it as well.
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
    Response response { "404 Not Found", {}, "not here", false };
    if (m_responses.contains(path))
        response = m_responses.value(path);
    if (response.stall)
        return;
    QByteArray reply = "HTTP/1.1 " + response.status + "\r\n";
    for (const auto &[name, value] : response.headers)
        reply += name + ": " + value + "\r\n";
    reply += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    reply += response.body;
    socket->write(reply);
    // Closes only after the pending reply is written; the disconnected signal then deletes the
    // socket.
    socket->disconnectFromHost();
}
