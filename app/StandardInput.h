#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// Reads lines from a file descriptor (standard input) without blocking the event loop: a socket
// notifier says when bytes are there, and each whole line read, without its "\n" or "\r\n", is told
// through lineEntered as UTF-8 text. At the end of the input (a closed terminal, /dev/null under a
// service manager) the reading stops and a last line without an end still counts; nothing else ends.
class StandardInput : public QObject {
    Q_OBJECT
public:
    explicit StandardInput(int fd, QObject* parent = nullptr);
    ~StandardInput() override;

    bool isOpen() const { return m_notifier != nullptr; }

signals:
    void lineEntered(const QString& line);
    void closed();

private:
    void onReadable();
    void takeLines();
    void stop();

    int m_fd;
    int m_flags = -1;
    QSocketNotifier* m_notifier = nullptr;
    QByteArray m_pending;
};
