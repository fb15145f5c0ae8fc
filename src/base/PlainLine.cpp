/*
 * Makes server text fit for display by putting visible marks where control characters stood. Both
 * functions scan first and return the text as it is when nothing needs a mark; otherwise they
 * build a changed copy. plainLine also marks line breaks, while plainLines leaves them standing.
 */
#include "base/PlainLine.h"

#include <algorithm>

namespace {

constexpr char16_t LineBreakMark = 0x21B5;
constexpr char16_t OtherMark = 0xFFFD;

bool isLineBreak(char16_t c) {
    return c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029;
}

bool isDirectionControl(char16_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// A control character (C0, DEL, C1) other than a line break, or a direction control.
bool isOther(QChar ch) {
    const char16_t c = ch.unicode();
    return !isLineBreak(c) && (ch.category() == QChar::Other_Control || isDirectionControl(c));
}

bool needsMark(QChar ch) {
    const char16_t c = ch.unicode();
    // Printable ASCII skips the category lookup; DEL (0x7F) lies outside this range and is still
    // tested.
    if (c >= 0x20 && c < 0x7F)
        return false;
    return isLineBreak(c) || isOther(ch);
}

bool needsMarkOnLines(QChar ch) {
    const char16_t c = ch.unicode();
    if (c >= 0x20 && c < 0x7F)
        return false;
    return isOther(ch);
}

} // namespace

QString plainLine(const QString& text) {
    // Most text holds nothing to mark and is handed back as it is.
    if (std::none_of(text.cbegin(), text.cend(), needsMark))
        return text;
    QString shown;
    // Each character yields at most one mark, so the result never outgrows the input.
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (isLineBreak(c)) {
            // CR LF counts as one break: "a\r\nb" becomes four characters with a single mark,
            // while "\n\r" gives two.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            shown += QChar(LineBreakMark);
        } else if (isOther(text.at(i))) {
            shown += QChar(OtherMark);
        } else {
            shown += text.at(i);
        }
    }
    return shown;
}

QString plainLines(const QString& text) {
    if (std::none_of(text.cbegin(), text.cend(), needsMarkOnLines))
        return text;
    QString shown = text;
    for (QChar& ch : shown) {
        if (isOther(ch))
            ch = QChar(OtherMark);
    }
    return shown;
}
