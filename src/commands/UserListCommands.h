#pragma once

#include <QString>

// What the user list's pop-up asks of the chat server about the selected account: each command is one
// chat line, with the account given as the server wants it ("*" in front where the server takes an
// account name, none for the friend list and the statistics).
namespace UserListCommands {

enum class Command {
    Whois,
    Ban,
    Kick,
    Designate,
    Squelch,
    Unsquelch,
    FriendAdd,
    FriendRemove,
    FriendList,
    StatsStarcraft,
    StatsBroodWar,
    StatsWarcraftII,
    StatsWarcraftIII,
};

// The chat line of the command for the account ("/whois *bob", "/stats bob STAR", "/f l").
QString line(Command command, const QString& account);

} // namespace UserListCommands
