#pragma once

#include <QProcess>
#include <QString>

// A session bus of the test's own, sealed like the suite's (support/session-bus.conf): it starts
// none of the machine's services, so a test sees only the providers it registers itself. Stopped
// when the object goes. With `configFile`, the bus that file describes instead.
class PrivateSessionBus {
public:
    explicit PrivateSessionBus(const QString &configFile = {});
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    // Empty when the bus did not start.
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};
