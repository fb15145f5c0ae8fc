#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into the Qt signal `received`, delivered by the event loop. The
// handler itself only writes the signal's number into one end of a socket pair; a socket notifier on
// the other end reads it on the event loop's thread. Each handler serves one delivery of its signal and
// then gives the signal back its default action, so that a second Ctrl+C still ends a program that hangs.
// A signal that was ignored when the object was made (SIGHUP under nohup) stays ignored. At most one
// object of this class exists at a time; its destruction restores the earlier handlers.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the socket pair or a handler could not be set up (or another object is in place):
    // the signals then keep their earlier handling.
    bool isActive() const { return m_active; }

signals:
    // One of SIGTERM, SIGINT and SIGHUP arrived.
    void received(int signalNumber);

private:
    void onReadable();

    QSocketNotifier* m_notifier = nullptr;
    bool m_active = false;
};
