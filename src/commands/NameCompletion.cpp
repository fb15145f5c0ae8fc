/*
 * Completes the word before the cursor and steps through the candidates on repeated calls.
 * complete() first checks whether line and cursor are exactly what it returned last; if not, it
 * splits the line, gathers fresh matches and stores the pieces around the word. Either way
 * completion() rebuilds the answer from the stored pieces and the chosen match, so m_index,
 * m_matches and m_shown have to change together.
 */
#include "commands/NameCompletion.h"

#include "chat/UserListModel.h"

namespace {

// The trailing blank is part of the command, because it is compared with everything before the
// word, blank included. Case counts.
const QLatin1String WhisperCommands[] = {QLatin1String("/w "), QLatin1String("/msg "), QLatin1String("/m "),
                                         QLatin1String("/whisper ")};
const QLatin1String ReplyCommands[] = {QLatin1String("/r"), QLatin1String("/reply"), QLatin1String("/rw"),
                                       QLatin1String("/wb")};

// Whether `before`, the line before the word, is a whisper command and nothing else.
bool isWhisperCommand(const QString& before) {
    for (const QLatin1String command : WhisperCommands) {
        if (before == command)
            return true;
    }
    return false;
}

bool isReplyCommand(const QString& word) {
    for (const QLatin1String command : ReplyCommands) {
        if (word == command)
            return true;
    }
    return false;
}

// Adds the names that start with `prefix` (without case) and are not in `matches` yet.
void addMatches(QStringList& matches, const QStringList& names, const QString& prefix) {
    for (const QString& name : names) {
        if (name.startsWith(prefix, Qt::CaseInsensitive) && !matches.contains(name, Qt::CaseInsensitive))
            matches.append(name);
    }
}

} // namespace

NameCompletion::NameCompletion(const UserListModel& users)
    : m_users(users) {}

void NameCompletion::addWhisperPartner(const QString& account) {
    if (account.isEmpty())
        return;
    // The old entry goes before the new one is added, so an account is listed once, in the
    // spelling given last.
    m_partners.removeIf(
        [&account](const QString& name) { return name.compare(account, Qt::CaseInsensitive) == 0; });
    m_partners.prepend(account);
    while (m_partners.size() > MaxPartners)
        m_partners.removeLast();
}

NameCompletion::Result NameCompletion::completion(int index) const {
    const QString name = m_matches.at(index);
    Result result;
    result.text = m_before + name + m_suffix + m_after;
    // The cursor lands behind the suffix: "hi bo" completed with "Bob" gives "hi Bob " and cursor
    // 7.
    result.cursor = int(m_before.size() + name.size() + m_suffix.size());
    return result;
}

std::optional<NameCompletion::Result> NameCompletion::complete(const QString& text, int cursor,
                                                               bool backwards) {
    cursor = qBound(0, cursor, int(text.size()));
    const bool continues = m_index >= 0 && text == m_shown.text && cursor == m_shown.cursor;
    if (!continues) {
        m_index = -1;
        m_matches.clear();
        const int start = int(text.lastIndexOf(QLatin1Char(' '), cursor - 1)) + 1;
        QString before = text.left(start);
        QString word = text.mid(start, cursor - start);
        const QString after = text.mid(cursor);
        QStringList channel;
        for (qsizetype row = 0; row < m_users.count(); ++row)
            channel.append(m_users.entryAt(row).name);

        QString suffix = QStringLiteral(" ");
        if (start == 0 && isReplyCommand(word) && !m_partners.isEmpty()) {
            // "/r" becomes a whisper to a partner.
            before = QStringLiteral("/w ");
            word.clear();
            m_matches = m_partners;
        } else if (isWhisperCommand(before)) {
            // The account marker of a whisper stays where it was typed.
            if (word.startsWith(QLatin1Char('*'))) {
                // The marker moves over to the fixed part, so the names are compared without it
                // and it still shows in the result.
                before += QLatin1Char('*');
                word.remove(0, 1);
            }
            // Partners go in first and addMatches skips duplicates, so a partner who is also in
            // the channel keeps the earlier place.
            addMatches(m_matches, m_partners, word);
            addMatches(m_matches, channel, word);
        } else if (!word.isEmpty()) {
            addMatches(m_matches, channel, word);
            if (start == 0 && !word.startsWith(QLatin1Char('/')))
                suffix = QStringLiteral(", ");
        }
        // m_index is still -1 here, so a failed attempt leaves no cycle for the next Tab to
        // continue.
        if (m_matches.isEmpty())
            return std::nullopt;
        // No second blank where one follows already.
        if (after.startsWith(QLatin1Char(' ')) && suffix.endsWith(QLatin1Char(' ')))
            suffix.chop(1);
        m_before = before;
        m_after = after;
        m_suffix = suffix;
    }
    const int count = int(m_matches.size());
    // Going back adds count - 1 instead of subtracting 1, which keeps the remainder from turning
    // negative: with 3 matches, back from index 0 gives (0 + 2) % 3 = 2.
    if (m_index < 0)
        m_index = backwards ? count - 1 : 0;
    else
        m_index = (m_index + (backwards ? count - 1 : 1)) % count;
    m_shown = completion(m_index);
    return m_shown;
}
