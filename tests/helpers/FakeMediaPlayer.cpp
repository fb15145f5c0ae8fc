// A stand-in media player for the tests. It publishes the MPRIS 2 interfaces on the session bus under
// org.mpris.MediaPlayer2.<name>, prints "ready" once the name is taken, and then prints every method
// called on it, one per line ("Next", "GoTo /org/kestrel/Track/3", ...).
//
// Its one argument is a JSON object, every member optional:
//   name       the last part of the bus name ("fake")
//   status     PlaybackStatus: "Playing", "Paused" or "Stopped" ("Stopped")
//   tracks     number of tracks in the track list (0)
//   current    1-based place of the current track (1)
//   trackList  HasTrackList (true)
//   canQuit    CanQuit (true)
//   title      xesam:title, left out when absent
//   artists    xesam:artist, an array of texts, left out when absent
//   length     mpris:length in microseconds, left out when absent
//   position   Position in microseconds (0)
//   extra      more metadata, name to number or text
//   tellsGets  also prints every property read, "Get PlaybackStatus" (false)
//   delay      milliseconds it takes to answer each call; calls wait side by side (0)
//   ignores    calls it never answers, by method name or as "Get <property>"
//   refuses    calls it answers with an error, named the same way
//   quitsSilently  Quit ends it without an answer (false)
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

const QString RootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString TrackListInterface = QStringLiteral("org.mpris.MediaPlayer2.TrackList");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

void say(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class FakeMediaPlayer : public QDBusVirtualObject {
public:
    explicit FakeMediaPlayer(const QJsonObject& config)
        : m_config(config)
        , m_status(config.value(QStringLiteral("status")).toString(QStringLiteral("Stopped")))
        , m_tracks(config.value(QStringLiteral("tracks")).toInt(0))
        , m_current(config.value(QStringLiteral("current")).toInt(1))
        , m_position(qint64(config.value(QStringLiteral("position")).toDouble(0))) {}

    QString introspect(const QString&) const override { return QString(); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString interface = message.interface();
        const QString member = message.member();
        const QVariantList arguments = message.arguments();
        const QString call = member == QLatin1String("Get") && arguments.size() == 2
                                 ? QStringLiteral("Get ") + arguments.at(1).toString()
                                 : member;
        if (listed(QStringLiteral("ignores"), call)) {
            say(call);
            return true;
        }
        if (listed(QStringLiteral("refuses"), call)) {
            say(call);
            answer(connection, message.createErrorReply(QStringLiteral("org.kestrel.FakePlayer.Refused"),
                                                        QStringLiteral("Not now")));
            return true;
        }
        if (interface == PropertiesInterface && member == QLatin1String("Get") && arguments.size() == 2) {
            const QVariantMap all = properties(arguments.at(0).toString());
            const QString name = arguments.at(1).toString();
            if (m_config.value(QStringLiteral("tellsGets")).toBool())
                say(call);
            if (!all.contains(name)) {
                answer(connection,
                       message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                                QStringLiteral("No such property")));
                return true;
            }
            answer(connection, message.createReply(QVariant::fromValue(QDBusVariant(all.value(name)))));
            return true;
        }
        if (interface == PropertiesInterface && member == QLatin1String("GetAll") && arguments.size() == 1) {
            answer(connection,
                   message.createReply(QVariant::fromValue(properties(arguments.at(0).toString()))));
            return true;
        }
        QString line = member;
        if (interface == PlayerInterface) {
            if (member == QLatin1String("Next"))
                m_current = qMin(m_current + 1, qMax(m_tracks, 1));
            else if (member == QLatin1String("Previous"))
                m_current = qMax(m_current - 1, 1);
            else if (member == QLatin1String("Play"))
                m_status = QStringLiteral("Playing");
            else if (member == QLatin1String("Pause"))
                m_status = QStringLiteral("Paused");
            else if (member == QLatin1String("PlayPause"))
                m_status = m_status == QLatin1String("Playing") ? QStringLiteral("Paused")
                                                                : QStringLiteral("Playing");
            else if (member == QLatin1String("Stop"))
                m_status = QStringLiteral("Stopped");
            else
                return false;
        } else if (interface == TrackListInterface && member == QLatin1String("GoTo") &&
                   arguments.size() == 1) {
            const QString id = arguments.at(0).value<QDBusObjectPath>().path();
            line += QLatin1Char(' ') + id;
            for (int i = 1; i <= m_tracks; ++i) {
                if (trackId(i) == id)
                    m_current = i;
            }
        } else if (interface == RootInterface && member == QLatin1String("Quit")) {
            if (m_config.value(QStringLiteral("quitsSilently")).toBool()) {
                say(line);
                std::_Exit(0);
            }
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        } else {
            return false;
        }
        say(line);
        answer(connection, message.createReply());
        return true;
    }

private:
    bool listed(const QString& key, const QString& call) const {
        for (const QJsonValue& entry : m_config.value(key).toArray()) {
            if (entry.toString() == call)
                return true;
        }
        return false;
    }

    // Sends the answer after the configured delay, each on its own timer.
    void answer(const QDBusConnection& connection, const QDBusMessage& reply) const {
        const int delay = m_config.value(QStringLiteral("delay")).toInt(0);
        if (delay <= 0) {
            connection.send(reply);
            return;
        }
        QTimer::singleShot(delay, qApp, [connection, reply] { QDBusConnection(connection).send(reply); });
    }

    static QString trackId(int place) { return QStringLiteral("/org/kestrel/Track/%1").arg(place); }

    QVariantMap metadata() const {
        QVariantMap values;
        values.insert(QStringLiteral("mpris:trackid"),
                      QVariant::fromValue(QDBusObjectPath(trackId(m_current))));
        if (m_config.contains(QStringLiteral("title")))
            values.insert(QStringLiteral("xesam:title"), m_config.value(QStringLiteral("title")).toString());
        if (m_config.contains(QStringLiteral("artists"))) {
            QStringList artists;
            for (const QJsonValue& artist : m_config.value(QStringLiteral("artists")).toArray())
                artists.append(artist.toString());
            values.insert(QStringLiteral("xesam:artist"), artists);
        }
        if (m_config.contains(QStringLiteral("length")))
            values.insert(QStringLiteral("mpris:length"),
                          qlonglong(m_config.value(QStringLiteral("length")).toDouble()));
        const QJsonObject extra = m_config.value(QStringLiteral("extra")).toObject();
        for (auto it = extra.constBegin(); it != extra.constEnd(); ++it) {
            if (it.value().isDouble())
                values.insert(it.key(), qlonglong(it.value().toDouble()));
            else
                values.insert(it.key(), it.value().toString());
        }
        return values;
    }

    QVariantMap properties(const QString& interface) const {
        QVariantMap all;
        if (interface == RootInterface) {
            all.insert(QStringLiteral("Identity"), QStringLiteral("Fake player"));
            all.insert(QStringLiteral("CanQuit"), m_config.value(QStringLiteral("canQuit")).toBool(true));
            all.insert(QStringLiteral("CanRaise"), false);
            all.insert(QStringLiteral("HasTrackList"),
                       m_config.value(QStringLiteral("trackList")).toBool(true));
        } else if (interface == PlayerInterface) {
            all.insert(QStringLiteral("PlaybackStatus"), m_status);
            all.insert(QStringLiteral("Metadata"), metadata());
            all.insert(QStringLiteral("Position"), qlonglong(m_position));
        } else if (interface == TrackListInterface) {
            QList<QDBusObjectPath> ids;
            for (int i = 1; i <= m_tracks; ++i)
                ids.append(QDBusObjectPath(trackId(i)));
            all.insert(QStringLiteral("Tracks"), QVariant::fromValue(ids));
        }
        return all;
    }

    QJsonObject m_config;
    QString m_status;
    int m_tracks;
    int m_current;
    qint64 m_position;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<QList<QDBusObjectPath>>();
    const QJsonObject config =
        argc > 1 ? QJsonDocument::fromJson(QByteArray(argv[1])).object() : QJsonObject();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        say(QStringLiteral("no session bus"));
        return 1;
    }
    FakeMediaPlayer player(config);
    if (!bus.registerVirtualObject(QStringLiteral("/org/mpris/MediaPlayer2"), &player)) {
        say(QStringLiteral("cannot register the object"));
        return 1;
    }
    const QString name = config.value(QStringLiteral("name")).toString(QStringLiteral("fake"));
    if (!bus.registerService(QStringLiteral("org.mpris.MediaPlayer2.") + name)) {
        say(QStringLiteral("cannot take the name"));
        return 1;
    }
    say(QStringLiteral("ready"));
    return app.exec();
}
