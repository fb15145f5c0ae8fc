/*
 * Decides whether a text contains given words as whole words, ignoring case. The setters turn the
 * account name and each highlight word into prepared matchers, and matches tries the account
 * first, then the words, until one is found. A place found counts only if the edge test, made with
 * isWordCharacter, passes on both sides.
 */
#include "chat/MentionMatcher.h"

namespace {

bool isWordCharacter(const QString& text, qsizetype at) {
    // Out of range counts as no word character, so the start and end of a text are edges.
    if (at < 0 || at >= text.size())
        return false;
    // A letter outside the first plane is two code units; either half stands for the whole.
    char32_t code = text.at(at).unicode();
    if (text.at(at).isLowSurrogate() && at > 0 && text.at(at - 1).isHighSurrogate())
        code = QChar::surrogateToUcs4(text.at(at - 1), text.at(at));
    else if (text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        code = QChar::surrogateToUcs4(text.at(at), text.at(at + 1));
    return code == U'_' || QChar::isLetterOrNumber(code) || QChar::isMark(code);
}

} // namespace

QStringList MentionMatcher::wordsOf(const QString& commaSeparated) {
    QStringList words;
    for (const QString& part : commaSeparated.split(QLatin1Char(','))) {
        const QString word = part.trimmed();
        if (!word.isEmpty())
            words.append(word);
    }
    return words;
}

QString MentionMatcher::textOf(const QStringList& words) {
    return words.join(QStringLiteral(", "));
}

void MentionMatcher::setAccount(const QString& account) {
    m_account = QStringMatcher(account.trimmed(), Qt::CaseInsensitive);
}

void MentionMatcher::setHighlightWords(const QStringList& words) {
    m_words.clear();
    m_wordMatchers.clear();
    for (const QString& word : words) {
        if (!word.trimmed().isEmpty()) {
            m_words.append(word.trimmed());
            m_wordMatchers.append(QStringMatcher(m_words.back(), Qt::CaseInsensitive));
        }
    }
}

bool MentionMatcher::containsWord(const QString& text, const QString& word) {
    return containsWord(text, QStringMatcher(word, Qt::CaseInsensitive));
}

bool MentionMatcher::containsWord(const QString& text, const QStringMatcher& matcher) {
    const QString word = matcher.pattern();
    // An empty pattern, as with a blank account name, would otherwise be found in any text.
    if (word.isEmpty())
        return false;
    for (qsizetype from = 0;;) {
        const qsizetype at = matcher.indexIn(text, from);
        if (at < 0)
            return false;
        // A word that begins or ends with punctuation has its own edge there.
        const bool openStart = !isWordCharacter(word, 0) || !isWordCharacter(text, at - 1);
        const bool openEnd =
            !isWordCharacter(word, word.size() - 1) || !isWordCharacter(text, at + word.size());
        if (openStart && openEnd)
            return true;
        // Moves on by one unit, not by the word's length, since a rejected place may overlap a
        // good one: "a a" in "ba a a" fails at 1, after the "b", and passes at 3.
        from = at + 1;
    }
}

bool MentionMatcher::matches(const QString& text) const {
    if (containsWord(text, m_account))
        return true;
    for (const QStringMatcher& word : m_wordMatchers) {
        if (containsWord(text, word))
            return true;
    }
    return false;
}
