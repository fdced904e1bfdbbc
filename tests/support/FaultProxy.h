#pragma once

#include <QProcess>

// A TCP proxy on 127.0.0.1 in front of a local port (support/fault_proxy.py), for tests of a
// link that stalls, breaks or is slow. Every connection made through port() passes it, so a
// transfer's extra connections share its faults. Byte counts are of both directions and all
// connections together.
class FaultProxy {
public:
    FaultProxy() = default;
    ~FaultProxy();
    FaultProxy(const FaultProxy &) = delete;
    FaultProxy &operator=(const FaultProxy &) = delete;

    // Starts forwarding to `targetPort`; false when the proxy did not come up.
    bool start(int targetPort);
    int port() const { return m_port; }

    // Every connection, old and new, stops forwarding once `bytes` more have passed (0: now).
    void stallAfter(qint64 bytes);
    void resume();
    // Every open connection is closed once `bytes` more have passed (0: now); later ones pass.
    void cutAfter(qint64 bytes);
    // `bytesPerSecond` in each direction, shared by all connections; 0 lifts the limit.
    void throttle(qint64 bytesPerSecond);
    qint64 forwarded();

private:
    QByteArray command(const QByteArray &line);

    QProcess m_process;
    int m_port = 0;
};
