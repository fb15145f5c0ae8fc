#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringMatcher>

// Whether a chat line names the user: it holds the user's account name, or one of the user's highlight
// words, as a word of its own. Letters are compared without case (Unicode case folding, so "ÉLODIE"
// names "élodie"); a match counts only where neither the character before it nor the one after it is a
// letter, digit, mark or "_", so "bob" is named in "bob: hi" and "@bob," but not in "bobby" or "kabob".
// A highlight word may hold blanks and punctuation ("pizza party", "[clan]"); it is taken as typed, trimmed.
class MentionMatcher {
public:
    // The highlight words of the comma-separated text the user keeps them in: each trimmed, empty ones
    // left out.
    static QStringList wordsOf(const QString& commaSeparated);
    // The words as one text to keep, ", " between them.
    static QString textOf(const QStringList& words);

    void setAccount(const QString& account);
    void setHighlightWords(const QStringList& words);
    const QStringList& highlightWords() const { return m_words; }

    // Whether `text` holds the account name or a highlight word as a word.
    bool matches(const QString& text) const;
    // Whether `word` stands as a word of its own in `text`.
    static bool containsWord(const QString& text, const QString& word);

private:
    // Every chat line is searched for every word: a matcher skips ahead by the word's length.
    static bool containsWord(const QString& text, const QStringMatcher& word);

    QStringMatcher m_account;
    QStringList m_words;
    QList<QStringMatcher> m_wordMatchers;
};
