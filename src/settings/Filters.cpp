#include "settings/Filters.h"

#include "platform/RegularFile.h"
#include "settings/ConfigFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QStringView>

#include <algorithm>
#include <unordered_set>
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

// Greedy matching with a return to the last star only: each return moves that star's end one character
// on, so the work is bounded by text length times pattern length.
bool matches(const CompiledPattern& compiled, const QList<uint>& text) {
    const std::vector<Token>& tokens = compiled.tokens;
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

struct ViewHash {
    size_t operator()(QStringView text) const { return qHash(text); }
};

} // namespace

// What isFiltered needs of the entries, made once. Every distinct non-empty text of an entry is a
// keyword (found as a substring of the message) and an account pattern. A pattern without "*" and "?"
// matches one name only, apart from letter case, so those are looked up in a set; the others are
// compiled patterns.
struct Filters::Compiled {
    std::vector<QString> keywords;
    std::unordered_set<QStringView, ViewHash> keywordSet; // views into `keywords`
    std::vector<qsizetype> keywordLengths;                // distinct, ascending
    QSet<QString> accounts;                               // lower-cased, in the pattern's characters
    std::vector<CompiledPattern> patterns;

    // A text as the pattern match sees it: lower-cased, one code point per character (a lone surrogate
    // becomes U+FFFD).
    static QList<uint> patternText(const QString& text) { return text.toLower().toUcs4(); }

    explicit Compiled(const QStringList& entries) {
        QSet<QString> seen;
        for (const QString& entry : entries) {
            const QString text = filterText(entry);
            if (text.isEmpty() || seen.contains(text))
                continue;
            seen.insert(text);
            keywords.push_back(text);
            if (text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'))) {
                patterns.push_back(compile(patternText(escapePattern(text))));
            } else {
                // escapePattern makes "[" and "§" match "[", "]" and "¨" match "]", and every other
                // character of such a text matches itself.
                QString literal = text;
                literal.replace(QChar(0x00A7), QLatin1Char('[')).replace(QChar(0x00A8), QLatin1Char(']'));
                const QList<uint> codes = patternText(literal);
                accounts.insert(
                    QString::fromUcs4(reinterpret_cast<const char32_t*>(codes.constData()), codes.size()));
            }
        }
        std::vector<qsizetype> lengths;
        for (const QString& keyword : keywords) {
            keywordSet.insert(QStringView(keyword));
            lengths.push_back(keyword.size());
        }
        std::sort(lengths.begin(), lengths.end());
        lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
        keywordLengths = std::move(lengths);
    }

    bool hasKeyword(const QString& message) const {
        // Either every keyword is looked for in the message, or every piece of the message of a keyword's
        // length is looked up among the keywords, whichever is less work.
        qsizetype pieces = 0;
        for (const qsizetype length : keywordLengths)
            pieces += std::max<qsizetype>(0, message.size() - length + 1);
        if (qsizetype(keywords.size()) <= pieces) {
            return std::any_of(keywords.begin(), keywords.end(), [&](const QString& keyword) {
                return message.contains(keyword, Qt::CaseSensitive);
            });
        }
        const QStringView whole(message);
        for (const qsizetype length : keywordLengths) {
            for (qsizetype at = 0; at + length <= whole.size(); ++at) {
                if (keywordSet.count(whole.mid(at, length)))
                    return true;
            }
        }
        return false;
    }

    bool matchesAccount(const QString& account) const {
        if (accounts.isEmpty() && patterns.empty())
            return false;
        const QList<uint> name = patternText(account);
        if (accounts.contains(
                QString::fromUcs4(reinterpret_cast<const char32_t*>(name.constData()), name.size())))
            return true;
        return std::any_of(patterns.begin(), patterns.end(),
                           [&](const CompiledPattern& pattern) { return matches(pattern, name); });
    }
};

Filters::Filters(const QString& folder)
    : m_folder(folder) {}

QString Filters::filePath() const {
    const QDir dir(m_folder);
    if (QFileInfo(dir.filePath(FileName)).isFile())
        return dir.filePath(FileName);
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        if (name.compare(FileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    }
    return dir.filePath(FileName);
}

bool Filters::loadFilters() {
    filterList = QStringList{QString()};
    m_lastError.clear();

    ConfigFolder::ensureFolder(m_folder);
    const QString path = filePath();
    // A missing file is created empty; an existing one, whatever it is, is left as it is.
    QFile created(path);
    if (created.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        created.close();

    const RegularFile::Contents file = RegularFile::read(path, RegularFile::SettingsLimit);
    if (file.isRead()) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(file.bytes);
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
    } else {
        m_lastError = file.error;
    }

    // Nothing but the empty first entry: the file held no entry at all.
    if (filterList.size() == 1 && filterList.first().isEmpty())
        filterList.clear();
    return m_lastError.isEmpty();
}

void Filters::addFilterLine(const QString& line) {
    if (!filterList.isEmpty() && filterList.first().isEmpty())
        filterList.first() = line;
    else
        filterList.append(line);
}

bool Filters::isFiltered(const QString& account, const QString& message) const {
    const Compiled& entries = compiled();
    return entries.hasKeyword(message) || entries.matchesAccount(account);
}

const Filters::Compiled& Filters::compiled() const {
    if (!m_compiled || m_compiledFrom.size() != filterList.size() ||
        m_compiledFrom.constData() != filterList.constData()) {
        m_compiled = std::make_shared<const Compiled>(filterList);
        m_compiledFrom = filterList;
    }
    return *m_compiled;
}

bool Filters::saveFilters(const QStringList& accounts, const QStringList& keywords) {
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
    return RegularFile::replace(filePath(), text.toUtf8(), &m_lastError);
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
    return matches(compile(pattern.toUcs4()), name.toUcs4());
}
