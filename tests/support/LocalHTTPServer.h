#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QUrl>

// A small HTTP/1.1 server on 127.0.0.1 that answers each path with a canned response: a real
// peer for the app's downloads. With `tls`, it serves HTTPS with a certificate for 127.0.0.1
// signed by a throw-away certificate authority (made with /usr/bin/openssl) that only this test
// process trusts.
class LocalHTTPServer : public QTcpServer {
    Q_OBJECT

public:
    struct Response {
        QByteArray status = "200 OK";
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        bool stall = false; // read the request and then send nothing, keeping the connection open
    };

    explicit LocalHTTPServer(bool tls = false);

    void setResponse(const QString &path, const Response &response) { m_responses.insert(path, response); }
    // "http(s)://127.0.0.1:<port>" + path.
    QUrl url(const QString &path) const;
    int requestCount() const { return m_requestCount; }
    // The last request whole: request line, headers, blank line and body.
    QByteArray lastRequest() const { return m_lastRequest; }
    QByteArray lastRequestBody() const { return m_lastRequest.mid(m_lastRequest.indexOf("\r\n\r\n") + 4); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void answer(QTcpSocket *socket, const QByteArray &request);

    bool m_tls;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QHash<QString, Response> m_responses;
    int m_requestCount = 0;
    QByteArray m_lastRequest;
};
