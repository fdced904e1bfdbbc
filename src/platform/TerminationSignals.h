#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a signal on the GUI thread, so that the app quits through
// its orderly path (session saved, clean-exit flag set) instead of dying in the middle of a write.
// The handler only writes the signal number into a socket pair; a QSocketNotifier reads it in the
// event loop. One instance per process; the previous handlers come back when it is destroyed.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // The signals it handles: SIGTERM, SIGINT, SIGHUP.
    static const QList<int> &handledSignals();

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    void readPending();

    int m_sockets[2] = { -1, -1 };
    QSocketNotifier *m_notifier = nullptr;
};
