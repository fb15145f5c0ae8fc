#include "commands/LineSplitter.h"

#include <QTextBoundaryFinder>

namespace {

int utf8Length(QChar c, QChar next) {
    const char16_t u = c.unicode();
    if (u < 0x80)
        return 1;
    if (u < 0x800)
        return 2;
    if (c.isHighSurrogate() && next.isLowSurrogate())
        return 4;
    return 3; // a lone surrogate goes out as the 3 bytes of the replacement character
}

// How many UTF-16 units from the start of `text` fit `maxBytes` in UTF-8, never ending inside a
// surrogate pair.
qsizetype unitsThatFit(const QString& text, int maxBytes) {
    qsizetype units = 0;
    int bytes = 0;
    while (units < text.size()) {
        const QChar next = units + 1 < text.size() ? text.at(units + 1) : QChar();
        const int length = utf8Length(text.at(units), next);
        if (bytes + length > maxBytes)
            break;
        bytes += length;
        units += length == 4 ? 2 : 1;
    }
    return units;
}

// Where to cut `text`, whose first `fit` units fit: after the last grapheme boundary within them, or at
// `fit` itself when not even the first grapheme fits.
qsizetype hardCut(const QString& text, qsizetype fit) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(fit);
    if (finder.isAtBoundary())
        return fit;
    const qsizetype previous = finder.toPreviousBoundary();
    return previous > 0 ? previous : fit;
}

} // namespace

namespace LineSplitter {

QStringList split(const QString& line, int maxBytes) {
    if (line.startsWith(QLatin1Char('/')) || maxBytes < 4 || line.toUtf8().size() <= maxBytes)
        return {line};
    QStringList pieces;
    QString rest = line;
    while (!rest.isEmpty()) {
        const qsizetype fit = unitsThatFit(rest, maxBytes);
        if (fit >= rest.size()) {
            pieces.append(rest);
            break;
        }
        // The last space that the piece may end before, or that starts the part cut off.
        qsizetype cut = -1;
        for (qsizetype i = fit; i > 0; --i) {
            if (rest.at(i) == QLatin1Char(' ')) {
                cut = i;
                break;
            }
        }
        QString piece;
        if (cut > 0) {
            piece = rest.left(cut);
            while (piece.endsWith(QLatin1Char(' ')))
                piece.chop(1);
        }
        if (piece.isEmpty()) { // no space to cut at, or only spaces before it
            cut = hardCut(rest, fit);
            piece = rest.left(cut);
        }
        pieces.append(piece);
        rest = rest.mid(cut);
        qsizetype spaces = 0;
        while (spaces < rest.size() && rest.at(spaces) == QLatin1Char(' '))
            ++spaces;
        rest.remove(0, spaces);
    }
    return pieces;
}

} // namespace LineSplitter
