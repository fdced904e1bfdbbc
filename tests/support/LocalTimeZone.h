#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// The process's local zone while the object lives. The machines here keep UTC: a zone far from it
// tells a time written in local time from one in UTC.
class LocalTimeZone {
public:
    explicit LocalTimeZone(const char *zone)
        : m_before(qgetenv("TZ"))
        , m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        ::tzset();
    }
    ~LocalTimeZone()
    {
        m_had ? void(qputenv("TZ", m_before)) : void(qunsetenv("TZ"));
        ::tzset();
    }
    LocalTimeZone(const LocalTimeZone &) = delete;
    LocalTimeZone &operator=(const LocalTimeZone &) = delete;

private:
    QByteArray m_before;
    bool m_had;
};
