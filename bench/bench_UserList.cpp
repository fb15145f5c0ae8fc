// How the channel user list keeps up with big channels: the list work of entering a channel of 5,000
// users, and the cost of one join and one leave at 1,000, 5,000 and 20,000 users.

#include "base/Colours.h"
#include "chat/UserListModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

using Place = UserListModel::Place;

const QString Channel = QStringLiteral("Diablo II USA-1");
const QByteArray Statstring = "PX2DUSEast,Mira,\x84\x80\x39\x02\x02\x02\x02\x10\xFF\x4C\x02\x02\x02";

struct User {
    QString name;
    quint32 flags;
    qint32 ping;
};

// Users as a server shows them: mostly plain, every 50th an operator, every 7th without UDP.
QList<User> makeUsers(int count, int first = 0) {
    QRandomGenerator random{quint32(count + first)};
    QList<User> users;
    users.reserve(count);
    for (int i = first; i < first + count; ++i) {
        const quint32 flags = i % 50 == 0 ? 2u : i % 7 == 0 ? 0x10u : 0u;
        users.append({QStringLiteral("Player%1").arg(i), flags, qint32(random.bounded(-1, 900))});
    }
    return users;
}

// What a user-shown event does to the list and the box.
void ShowUser(UserListModel& model, const User& user) {
    if (model.isListed(user.name)) {
        model.setToolTip(user.name, QStringLiteral("Diablo II: Lord of Destruction. [Ping: 1]"));
        return;
    }
    const Place place = user.flags == 2 ? Place::Top : Place::End;
    model.addUser(user.name, UserListModel::productIcon(Statstring, user.flags),
                  UserListModel::lagBars(user.ping), user.flags, user.ping, place);
    model.updateChannelBox(Channel, model.count());
    if (place == Place::Top)
        model.setNameColour(user.name, Colour::Grey);
    model.showLag(user.name, user.flags, user.ping);
}

// What a join does.
void Join(UserListModel& model, const User& user) {
    model.updateChannelBox(Channel, model.count() + 1);
    model.addUser(user.name, UserListModel::productIcon(Statstring, user.flags),
                  UserListModel::lagBars(user.ping), user.flags, user.ping, Place::End);
    model.showLag(user.name, user.flags, user.ping);
}

// What a leave does.
void Leave(UserListModel& model, const QString& name) {
    if (model.removeUser(name))
        model.updateChannelBox(Channel, model.count());
}

void enterChannel(int users, int runs) {
    const QList<User> present = makeUsers(users);
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < runs; ++run) {
        UserListModel model;
        QElapsedTimer timer;
        timer.start();
        model.clear();
        model.updateChannelBox(Channel, 0);
        for (const User& user : present)
            ShowUser(model, user);
        best = std::min(best, timer.nsecsElapsed());
        if (model.count() != users)
            std::printf("wrong count %lld\n", static_cast<long long>(model.count()));
    }
    std::printf("entering a channel of %d users (%d user-shown events): %.2f ms, %.2f us per event "
                "(best of %d)\n",
                users, users, best / 1e6, best / 1e3 / users, runs);
}

// Joins of new users and leaves of users picked anywhere in the list, alternating so that the list
// keeps its size.
void perEvent(int size, int events) {
    UserListModel model;
    QList<User> present = makeUsers(size);
    for (const User& user : present)
        ShowUser(model, user);
    const QList<User> joining = makeUsers(events, size);
    QRandomGenerator random{quint32(size)};

    qint64 joinTime = 0;
    qint64 leaveTime = 0;
    QElapsedTimer timer;
    for (int i = 0; i < events; ++i) {
        timer.start();
        Join(model, joining[i]);
        joinTime += timer.nsecsElapsed();
        present.append(joining[i]);

        const qsizetype pick = random.bounded(present.size());
        const QString leaving = present[pick].name;
        present.swapItemsAt(pick, present.size() - 1);
        present.removeLast();
        timer.start();
        Leave(model, leaving);
        leaveTime += timer.nsecsElapsed();
    }
    std::printf("%6d users: join %.3f us, leave %.3f us per event (%d of each)\n", size,
                joinTime / 1e3 / events, leaveTime / 1e3 / events, events);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    enterChannel(5000, 5);
    for (const int size : {1000, 5000, 20000})
        perEvent(size, 5000);
    return 0;
}
