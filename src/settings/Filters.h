#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// The permanent filters: accounts and keywords whose chat events are hidden. They live in the text file
// Filters.txt in one folder (found there under any letter case of that name), one entry per line, each
// entry its text, a colon and a kind letter ("A" account, "K" keyword). The text may hold colons.
class Filters {
public:
    explicit Filters(const QString& folder);

    // The entries as read from the file, in file order.
    QStringList filterList;

    // Fills filterList from the file, creating a missing file empty (and a missing folder, private to
    // the user). Lines end at CR LF, at a CR alone or at a LF alone; the file is UTF-8. Only a regular
    // file of at most 16 MiB is read: false, with an empty list and lastError() set, for any other.
    bool loadFilters();

    // Stores one line read by loadFilters: it replaces an empty first entry, otherwise it is appended, so
    // empty lines at the top of the file are passed over while an empty line further down is kept.
    void addFilterLine(const QString& line);

    // True when a chat event from the account with the message must not be shown: some entry's text is
    // a case-sensitive substring of the message, or the account matches some entry's text as a pattern.
    // Every entry takes part in both tests, whatever its kind; entries with an empty text take part in
    // neither, since an empty text would otherwise hide every message.
    bool isFiltered(const QString& account, const QString& message) const;

    // Rewrites the whole file, never half-written: the account texts each followed by ":A", then the
    // keyword texts each followed by ":K", every line ending in CR LF; a CR or LF inside a text is
    // written as a space. Returns false when the file could not be written; the old file is then left
    // as it was.
    bool saveFilters(const QStringList& accounts, const QStringList& keywords);
    // Why the last load or save that returned false failed, in a few words ("not a regular file").
    const QString& lastError() const { return m_lastError; }

    // The file that loadFilters and saveFilters use: the folder's file named Filters.txt in any letter
    // case (the exact name first when several exist), or Filters.txt when there is none yet.
    QString filePath() const;

    // The entry up to the colon before its kind: the last colon when a single "A" or "K" (in either
    // case) follows it, otherwise the first colon; a line without a colon is its own text.
    static QString filterText(const QString& entry);
    // The entry after that colon; empty for a line without a colon.
    static QString filterKind(const QString& entry);

    // True when the name matches the filter text taken as a pattern: the text is escaped so that only
    // "*" and "?" stay wildcards, both sides are lower-cased and the whole name must match.
    static bool wildcardMatch(const QString& name, const QString& pattern);

    // Rewrites a filter text so that "[", "]", "#" and "-" match only themselves, as do "§" (a "[") and
    // "¨" (a "]").
    static QString escapePattern(const QString& text);

    // The pattern match itself, without escaping or lower-casing; anchored at both ends. In the pattern
    // "*" is any run of characters, "?" one character, "#" one decimal digit, "[list]" one character of
    // the list ("!" first inverts it, "x-y" is a range, a "-" first or last is itself, "[]" stands for
    // no character at all), anything else itself. A "[" without its "]" is itself, and a
    // range whose ends are the wrong way round holds no character. Characters are compared by their
    // codes, one code point each. Runs in time proportional to name length times pattern length.
    static bool matchPattern(const QString& name, const QString& pattern);

private:
    // The entries made ready for isFiltered: made at the first test after filterList has changed
    // (after a load, say), not for every event.
    struct Compiled;
    const Compiled& compiled() const;

    QString m_folder;
    QString m_lastError;
    mutable std::shared_ptr<const Compiled> m_compiled;
    // The list m_compiled was made from. Sharing its data with filterList, it tells any change: a
    // change of filterList makes filterList's data its own.
    mutable QStringList m_compiledFrom;
};
