/*
 * Turns a pop-up command into the text of one chat line by joining fixed words and the account,
 * which is neither checked nor altered.
 */
#include "commands/UserListCommands.h"

namespace UserListCommands {

QString line(Command command, const QString& account) {
    // There is no default case, so compilers that check switches over enums can warn when a new
    // command is left out here.
    switch (command) {
    case Command::Whois:
        return QStringLiteral("/whois *") + account;
    case Command::Ban:
        return QStringLiteral("/ban *") + account;
    case Command::Kick:
        return QStringLiteral("/kick *") + account;
    case Command::Designate:
        return QStringLiteral("/designate *") + account;
    case Command::Squelch:
        return QStringLiteral("/squelch *") + account;
    case Command::Unsquelch:
        return QStringLiteral("/unsquelch *") + account;
    case Command::FriendAdd:
        return QStringLiteral("/f a ") + account;
    case Command::FriendRemove:
        return QStringLiteral("/f r ") + account;
    case Command::FriendList:
        // The account is ignored; the list is the user's own.
        return QStringLiteral("/f l");
    case Command::StatsStarcraft:
        return QStringLiteral("/stats ") + account + QStringLiteral(" STAR");
    case Command::StatsBroodWar:
        return QStringLiteral("/stats ") + account + QStringLiteral(" SEXP");
    case Command::StatsWarcraftII:
        return QStringLiteral("/stats ") + account + QStringLiteral(" W2BN");
    case Command::StatsWarcraftIII:
        return QStringLiteral("/stats ") + account + QStringLiteral(" WAR3");
    }
    // Reached only with a value that is none of the enumerators.
    return QString();
}

} // namespace UserListCommands
