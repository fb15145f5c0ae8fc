#pragma once

#include <QObject>

struct ChatLine;

// Writes the chat view's lines to a file descriptor (standard output), one line each, in UTF-8, as
// "[hh:mm:ss] <bob> hi" with "\n" at the end, each written out at once so that a pipe or the journal
// has it as soon as it is shown. With colours, each run carries its chat colour as an ANSI 24-bit
// foreground colour.
class TextOutput : public QObject {
    Q_OBJECT
public:
    explicit TextOutput(int fd, bool colours, QObject* parent = nullptr);

    // Colours only for a terminal: a file or the journal gets the plain text.
    static bool wantsColours(int fd, bool asked);

    void write(const ChatLine& line);

private:
    int m_fd;
    bool m_colours;
};
