#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class UserListModel;

// Tab completion of names in the input line. The word before the cursor is completed from the channel's
// user list (account names, a prefix compared without case, in the list's order); pressing Tab again
// on the completed text goes on to the next match, Shift+Tab to the one before, both wrapping around.
// A name completed at the start of the line gets ", " after it, one completed elsewhere a blank (none
// when a blank already follows the cursor). After a whisper command ("/w ", "/msg ", "/m ", "/whisper
// ") the recent whisper partners come first, and there the empty word completes too; a reply command
// alone ("/r", "/reply", "/rw", "/wb") becomes "/w " and a partner's name.
class NameCompletion {
public:
    // The partners remembered, newest first.
    static constexpr int MaxPartners = 10;

    struct Result {
        QString text;
        int cursor = 0;
    };

    explicit NameCompletion(const UserListModel& users);

    // The line after one Tab (or Shift+Tab, `backwards`) with the cursor at `cursor`, and the cursor's
    // new place; none when there is nothing to complete, and the line is then to stay as it is.
    std::optional<Result> complete(const QString& text, int cursor, bool backwards);

    // Someone we whispered with, either way: moved to the front of the partners.
    void addWhisperPartner(const QString& account);
    const QStringList& whisperPartners() const { return m_partners; }

private:
    Result completion(int index) const;

    const UserListModel& m_users;
    QStringList m_partners;

    // The cycle in progress: the line around the completed word, the matches and the one shown, and
    // the line as the last Tab left it, by which the next Tab knows it continues the cycle.
    QString m_before;
    QString m_after;
    QString m_suffix;
    QStringList m_matches;
    int m_index = -1;
    Result m_shown;
};
