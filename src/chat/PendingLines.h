#pragma once

#include <QList>
#include <QString>

// The text printed during one turn of the event loop, held until it goes into the chat view's document
// in one insertion: each insertion into a document costs the same whatever its length, so a flood pays
// it once per turn instead of once per piece. It keeps the text with every line break written as one
// paragraph separator, as the document keeps it, so that an offset here is the same distance in the
// document; and, by offset, the colour of each piece, the stamp length of each line begun, and the web
// addresses to make links of.
class PendingLines {
public:
    // A stretch of one colour within one line; line breaks belong to no run.
    struct Run {
        int start;
        int length;
        quint32 colour;
        // The piece needs no shaping engine to be drawn (it is drawn faster without one).
        bool simple;
    };
    // A line that begins here, with a stamp of this many characters.
    struct Stamp {
        int start;
        int length;
    };
    struct Link {
        int start;
        int length;
        QString address;
    };

    bool isEmpty() const { return m_text.isEmpty(); }
    // The held text ends with a line break.
    bool endsLine() const { return !m_text.isEmpty() && m_text.back() == QChar::ParagraphSeparator; }
    // The line that the next piece begins has a stamp of this many characters.
    void startLine(int stampLength) { m_stamps.append({int(m_text.size()), stampLength}); }
    // Adds a piece in a colour. The document's line breaks ("\r\n", a lone "\r" or "\n", the paragraph
    // separator and the two frame marks) and the Unicode line separator end a line each.
    void add(const QString& piece, quint32 colour, bool simple);
    // Every piece held needs no shaping engine.
    bool isSimple() const { return m_simple; }
    // The held text's length with each line break counted as two characters ("\r\n").
    qsizetype length() const { return m_text.size() + m_breaks; }

    const QString& text() const { return m_text; }
    const QList<Run>& runs() const { return m_runs; }
    const QList<Stamp>& stamps() const { return m_stamps; }
    const QList<Link>& links() const { return m_links; }

    void clear();

private:
    // Adds text that holds no line break.
    void addWithinLine(QStringView text, quint32 colour, bool simple);
    void addLinks(QStringView text, int start);

    QString m_text;
    qsizetype m_breaks = 0;
    bool m_simple = true;
    QList<Run> m_runs;
    QList<Stamp> m_stamps;
    QList<Link> m_links;
};
