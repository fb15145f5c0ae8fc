#include "settings/Filters.h"

#include "settings/ConfigFolder.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <utility>
#include <vector>

namespace {

const QString FileName = QStringLiteral("Filters.txt");

// One step of a compiled pattern. Every kind but Star matches exactly one character.
struct Token {
    enum Kind { Literal, AnyOne, Digit, Star, List };
    Kind kind = Literal;
    char32_t ch = 0;     // Literal
    bool invert = false; // List
    size_t first = 0;    // List: its ranges in the shared range table
    size_t count = 0;
};

struct CompiledPattern {
    std::vector<Token> tokens;
    std::vector<std::pair<char32_t, char32_t>> ranges;

    bool matchesOne(const Token& token, char32_t c) const {
        switch (token.kind) {
        case Token::Literal:
            return c == token.ch;
        case Token::AnyOne:
            return true;
        case Token::Digit:
            return c >= U'0' && c <= U'9';
        case Token::List: {
            bool inList = false;
            for (size_t i = token.first; i < token.first + token.count && !inList; ++i)
                inList = ranges[i].first <= c && c <= ranges[i].second;
            return inList != token.invert;
        }
        case Token::Star:
            break;
        }
        return false;
    }
};

CompiledPattern compile(const QList<uint>& p) {
    CompiledPattern compiled;
    const size_t size = size_t(p.size());
    size_t i = 0;
    while (i < size) {
        const char32_t c = p[i];
        Token token;
        if (c == U'*') {
            ++i;
            if (!compiled.tokens.empty() && compiled.tokens.back().kind == Token::Star)
                continue; // a run of stars is one star
            token.kind = Token::Star;
        } else if (c == U'?') {
            ++i;
            token.kind = Token::AnyOne;
        } else if (c == U'#') {
            ++i;
            token.kind = Token::Digit;
        } else if (c == U'[') {
            size_t close = i + 1;
            while (close < size && p[close] != U']')
                ++close;
            if (close == size) { // no closing bracket: the "[" is itself
                ++i;
                token.kind = Token::Literal;
                token.ch = c;
            } else {
                size_t k = i + 1;
                i = close + 1;
                if (k == close)
                    continue; // "[]" stands for no character at all
                token.kind = Token::List;
                if (p[k] == U'!') {
                    token.invert = true;
                    ++k;
                }
                token.first = compiled.ranges.size();
                while (k < close) {
                    if (k + 2 < close && p[k + 1] == U'-') {
                        compiled.ranges.emplace_back(p[k], p[k + 2]);
                        k += 3;
                    } else {
                        compiled.ranges.emplace_back(p[k], p[k]);
                        ++k;
                    }
                }
                token.count = compiled.ranges.size() - token.first;
            }
        } else {
            ++i;
            token.kind = Token::Literal;
            token.ch = c;
        }
        compiled.tokens.push_back(token);
    }
    return compiled;
}

} // namespace

Filters::Filters(const QString& folder)
    : m_folder(folder) {}

QString Filters::filePath() const {
    const QDir dir(m_folder);
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    if (names.contains(FileName))
        return dir.filePath(FileName);
    for (const QString& name : names) {
        if (name.compare(FileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    }
    return dir.filePath(FileName);
}

void Filters::loadFilters() {
    filterList = QStringList{QString()};

    ConfigFolder::ensureFolder(m_folder);
    QFile file(filePath());
    // Opening for appending creates a missing file empty and leaves an existing one as it is.
    if (file.open(QIODevice::Append))
        file.close();

    if (file.open(QIODevice::ReadOnly)) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(file.readAll());
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
                continue;
            addFilterLine(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
        if (start < text.size())
            addFilterLine(text.mid(start));
    }

    // Nothing but the empty first entry: the file held no entry at all.
    if (filterList.size() == 1 && filterList.first().isEmpty())
        filterList.clear();
}

void Filters::addFilterLine(const QString& line) {
    if (!filterList.isEmpty() && filterList.first().isEmpty())
        filterList.first() = line;
    else
        filterList.append(line);
}

bool Filters::isFiltered(const QString& account, const QString& message) const {
    for (const QString& entry : filterList) {
        const QString text = filterText(entry);
        if (!text.isEmpty() && message.contains(text, Qt::CaseSensitive))
            return true;
    }
    for (const QString& entry : filterList) {
        const QString text = filterText(entry);
        if (!text.isEmpty() && wildcardMatch(account, text))
            return true;
    }
    return false;
}

bool Filters::saveFilters(const QStringList& accounts, const QStringList& keywords) const {
    // A line break inside a text would split its entry in two when read back: it is written as a space.
    const auto line = [](QString text, QLatin1String kind) {
        text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return text + kind;
    };
    QString text;
    for (const QString& account : accounts)
        text += line(account, QLatin1String(":A\r\n"));
    for (const QString& keyword : keywords)
        text += line(keyword, QLatin1String(":K\r\n"));

    ConfigFolder::ensureFolder(m_folder);
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

namespace {

// The colon before an entry's kind: the last colon when one kind letter follows it, as every line the
// program writes has it, so that a text may hold colons of its own; otherwise the first colon.
qsizetype kindColon(const QString& entry) {
    const qsizetype last = entry.lastIndexOf(QLatin1Char(':'));
    if (last >= 0 && last == entry.size() - 2) {
        const QChar kind = entry.back().toUpper();
        if (kind == QLatin1Char('A') || kind == QLatin1Char('K'))
            return last;
    }
    return entry.indexOf(QLatin1Char(':'));
}

} // namespace

QString Filters::filterText(const QString& entry) {
    const qsizetype colon = kindColon(entry);
    return colon < 0 ? entry : entry.left(colon);
}

QString Filters::filterKind(const QString& entry) {
    const qsizetype colon = kindColon(entry);
    return colon < 0 ? QString() : entry.mid(colon + 1);
}

bool Filters::wildcardMatch(const QString& name, const QString& pattern) {
    return matchPattern(name.toLower(), escapePattern(pattern).toLower());
}

QString Filters::escapePattern(const QString& text) {
    const QChar section(0x00A7);   // "§"
    const QChar diaeresis(0x00A8); // "¨"
    QString escaped = text;
    escaped.replace(QLatin1Char('['), section);
    escaped.replace(QLatin1Char(']'), diaeresis);
    escaped.replace(section, QLatin1String("[[]"));
    escaped.replace(diaeresis, QLatin1String("[]]"));
    escaped.replace(QLatin1Char('#'), QLatin1String("[#]"));
    escaped.replace(QLatin1Char('-'), QLatin1String("[-]"));
    return escaped;
}

bool Filters::matchPattern(const QString& name, const QString& pattern) {
    const QList<uint> text = name.toUcs4();
    const CompiledPattern compiled = compile(pattern.toUcs4());
    const std::vector<Token>& tokens = compiled.tokens;

    // Greedy matching with a return to the last star only: each return moves that star's end one
    // character on, so the work is bounded by name length times pattern length.
    const size_t none = size_t(-1);
    size_t n = 0;
    size_t t = 0;
    size_t starToken = none;
    size_t starEnd = 0;
    while (n < size_t(text.size())) {
        if (t < tokens.size() && tokens[t].kind == Token::Star) {
            starToken = t++;
            starEnd = n;
        } else if (t < tokens.size() && compiled.matchesOne(tokens[t], text[n])) {
            ++t;
            ++n;
        } else if (starToken != none) {
            t = starToken + 1;
            n = ++starEnd;
        } else {
            return false;
        }
    }
    while (t < tokens.size() && tokens[t].kind == Token::Star)
        ++t;
    return t == tokens.size();
}
