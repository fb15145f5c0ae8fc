/*
 * Controls an MPRIS media player over D-Bus without blocking. carryOut queues an Operation, and
 * startNext runs the queue one operation at a time from the event loop. An operation lists the
 * names on the bus, asks the candidates for their playback status, chooses one and sends the calls
 * its action needs, gathering the answers in a Report. finish passes that report to finished,
 * which queues the next start and then calls the requester back. Players that time out are
 * remembered in m_silentUntil and skipped for a while, and the Report methods turn raw metadata
 * into numbers and text.
 */
#include "commands/MediaPlayer.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QPointer>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

const QString NamePrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString RootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString TrackListInterface = QStringLiteral("org.mpris.MediaPlayer2.TrackList");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Values inside a variant that Qt does not turn into a plain type arrive still marshalled.
QVariant unmarshalled(const QVariant& value) {
    // A property value arrives wrapped in a QDBusVariant and may hold another, so this recurses
    // until the wrapping is gone. A QDBusArgument passes through as it is, for the callers to
    // read.
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return unmarshalled(value.value<QDBusVariant>().variant());
    return value;
}

bool isMarshalled(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<QDBusArgument>();
}

QVariantMap toMap(const QVariant& raw) {
    const QVariant value = unmarshalled(raw);
    if (isMarshalled(value)) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        // The type is checked before the cast, so an argument of another shape gives an empty map
        // instead of being read as one.
        if (argument.currentType() == QDBusArgument::MapType)
            return qdbus_cast<QVariantMap>(argument);
        return {};
    }
    return value.toMap();
}

// An object path, or the text some players send in its place.
QString toPath(const QVariant& raw) {
    const QVariant value = unmarshalled(raw);
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    if (value.metaType() == QMetaType::fromType<QString>())
        return value.toString();
    return QString();
}

QStringList toPaths(const QVariant& raw) {
    const QVariant value = unmarshalled(raw);
    QStringList paths;
    if (isMarshalled(value)) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        // caption reads artist names through here too, as an array of strings. An array of any
        // other element type gives an empty list.
        if (argument.currentType() != QDBusArgument::ArrayType)
            return paths;
        if (argument.currentSignature() == QLatin1String("ao")) {
            const auto list = qdbus_cast<QList<QDBusObjectPath>>(argument);
            for (const QDBusObjectPath& path : list)
                paths.append(path.path());
        } else if (argument.currentSignature() == QLatin1String("as")) {
            paths = qdbus_cast<QStringList>(argument);
        }
        return paths;
    }
    if (value.metaType() == QMetaType::fromType<QList<QDBusObjectPath>>()) {
        for (const QDBusObjectPath& path : value.value<QList<QDBusObjectPath>>())
            paths.append(path.path());
        return paths;
    }
    // A single plain string becomes a list of one entry; a type that cannot be converted gives an
    // empty list.
    return value.toStringList();
}

// Goes by the stored type, because QVariant would also convert text or a bool to a number. The
// text "320" is therefore not a number here.
bool isNumber(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

qint64 toInteger(const QVariant& raw) {
    const QVariant value = unmarshalled(raw);
    if (!isNumber(value))
        return 0;
    if (value.metaType().id() == QMetaType::Double) {
        const double number = value.toDouble();
        // Converting a double outside the qint64 range is undefined, and that range ends near
        // 9.22e18. The negated test also catches NaN, for which both comparisons are false.
        if (!(number > -9.2e18 && number < 9.2e18))
            return 0;
        return qint64(number);
    }
    // A value above the qint64 maximum would turn negative in the cast, so it is capped first.
    if (value.metaType().id() == QMetaType::ULongLong)
        return qint64(qMin<quint64>(value.toULongLong(), quint64(std::numeric_limits<qint64>::max())));
    return value.toLongLong();
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647.
int clampedInt(qint64 value) {
    return int(
        qBound(qint64(std::numeric_limits<int>::min()), value, qint64(std::numeric_limits<int>::max())));
}

bool isTimeout(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ErrorMessage)
        return false;
    // An expired call comes back as an error message, so only the name tells it from a refusal.
    // Errors with other names do not mark a player as silent.
    const QString name = reply.errorName();
    return name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
           name == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
           name == QLatin1String("org.freedesktop.DBus.Error.TimedOut");
}

// The player has left the bus, or never was on it.
bool isGone(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ErrorMessage)
        return false;
    const QString name = reply.errorName();
    return name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

// Addressed to the bus itself, so the answer does not depend on a player responding.
QDBusMessage busCall(const QString& method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                          QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), method);
}

// MPRIS names no sample or bit rate; some players add one to the metadata, under a name of their own
// ending in "bitrate" or "samplerate", counted in bits or in kilobits per second, in hertz or kilohertz.
int metadataNumber(const QVariantMap& values, const char* name, double unitsPerOne) {
    const QLatin1String wanted(name);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        // Drops the namespace and the case: "xesam:audioBitrate" becomes "audiobitrate", which
        // matches "audio" followed by "bitrate". A key without a colon is compared whole.
        const QString key = it.key().section(QLatin1Char(':'), -1).toLower();
        if (key != wanted && key != QLatin1String("audio") + wanted)
            continue;
        const QVariant value = unmarshalled(it.value());
        // A matching key that holds text is passed over, and the search goes on with the next key.
        if (!isNumber(value))
            continue;
        const double number = value.toDouble();
        // Unlike a value of the wrong type, a number out of range ends the search with 0. The
        // upper bound also keeps the cast to qint64 within range.
        if (!(number >= 0 && number < 1e12))
            return 0;
        // A value this large is in the smaller unit.
        return clampedInt(qint64(number >= unitsPerOne ? number / 1000 : number));
    }
    return 0;
}

} // namespace

// One operation: finds the player, then sends what its action needs, each stage once every answer of the
// stage before is in. A stage sends its calls at once, so a player that does not answer costs one
// timeout per stage, however many questions the stage holds.
class MediaPlayer::Operation : public QObject {
public:
    using Report = MediaPlayer::Report;
    using Outcome = Report::Outcome;

    // The owner is the QObject parent, so destroying the MediaPlayer also destroys operations
    // still waiting in the queue.
    Operation(MediaPlayer& owner, Action action, const QObject* context, Done done)
        : QObject(&owner)
        , m_owner(owner)
        , m_action(action)
        , m_context(context)
        , m_hasContext(context != nullptr)
        , m_done(std::move(done)) {}

    void start() {
        if (!m_owner.m_bus.connection().isConnected()) {
            finish(Outcome::NoPlayer);
            return;
        }
        send(busCall(QStringLiteral("ListNames")), [this](const QDBusMessage& reply) { listed(reply); });
    }

    // Hands the report to the one who asked, while that one is still there.
    void deliver() const {
        if (m_done && (!m_hasContext || m_context))
            m_done(m_report);
    }

private:
    using Answered = std::function<void(const QDBusMessage& reply)>;
    using Stage = void (Operation::*)();

    void send(const QDBusMessage& message, Answered answered) {
        // Counts calls whose answer has not been fully handled. The watcher is a child of the
        // operation, so an answer that arrives after the operation is deleted reaches nobody.
        ++m_pending;
        auto* watcher = new QDBusPendingCallWatcher(
            m_owner.m_bus.connection().asyncCall(message, m_owner.m_timeout), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, answered = std::move(answered)](QDBusPendingCallWatcher* call) {
                    call->deleteLater();
                    answered(call->reply());
                    // Counted down only after the handler has run, because the handler may send
                    // more calls. With three players, listed raises the count from 1 to 4, it
                    // drops to 3 here, and choose runs when the last status brings it to 0. With
                    // no players it drops from 1 to 0 and choose runs at once.
                    if (--m_pending == 0)
                        proceed();
                });
    }

    // Runs `stage` once every call sent so far is answered: at once when none is out.
    void then(Stage stage) {
        // Call this after the stage's calls are sent; with nothing pending yet, the next stage
        // would run before them.
        m_next = stage;
        if (m_pending == 0)
            proceed();
    }

    void proceed() {
        // m_next is emptied before the stage runs, because the stage may set its successor through
        // then(). Emptying it afterwards would lose that successor.
        if (const Stage next = std::exchange(m_next, nullptr))
            (this->*next)();
    }

    QDBusMessage playerCall(const QString& interface, const QString& method,
                            const QVariantList& arguments = {}) const {
        // Uses m_report.player, so it works only once choose has picked a player. The status
        // questions in listed build their own messages for that reason.
        QDBusMessage message = QDBusMessage::createMethodCall(m_report.player, ObjectPath, interface, method);
        message.setArguments(arguments);
        return message;
    }

    void askProperty(const QString& interface, const QString& name,
                     std::function<void(const QVariant& value)> answered) {
        send(playerCall(PropertiesInterface, QStringLiteral("Get"), {interface, name}),
             [this, answered = std::move(answered)](const QDBusMessage& reply) {
                 // An error other than a timeout leaves the field at its default and the operation
                 // goes on. A player without the TrackList interface thus simply keeps
                 // m_hasTrackList false.
                 if (isTimeout(reply))
                     silent();
                 else if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                     answered(unmarshalled(reply.arguments().constFirst()));
             });
    }

    void askTrackList() {
        // Both questions go out together to save a round trip. The tracks are used only if this
        // answer turns out true, whichever arrives first.
        askProperty(RootInterface, QStringLiteral("HasTrackList"),
                    [this](const QVariant& value) { m_hasTrackList = value.toBool(); });
        askProperty(TrackListInterface, QStringLiteral("Tracks"),
                    [this](const QVariant& value) { m_tracks = toPaths(value); });
    }

    void askMetadata() {
        askProperty(PlayerInterface, QStringLiteral("Metadata"),
                    [this](const QVariant& value) { m_report.metadata = toMap(value); });
    }

    void command(const QString& interface, const QString& method, const QVariantList& arguments = {}) {
        // Find and Show send no command, and this flag keeps answered from judging them by an
        // m_commandReply that was never filled.
        m_commandSent = true;
        send(playerCall(interface, method, arguments),
             [this](const QDBusMessage& reply) { m_commandReply = reply; });
    }

    void silent() {
        // Only records the timeout; the next stage turns it into Outcome::Silent once the other
        // calls are in. Finishing here would report once for each call that timed out.
        m_silent = true;
        m_owner.markSilent(m_report.player);
    }

    void listed(const QDBusMessage& reply) {
        // Without the bus's answer no player is found.
        const QStringList names = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                                      ? reply.arguments().constFirst().toStringList()
                                      : QStringList();
        for (const QString& name : names) {
            // The size test drops a name that is nothing but the prefix. Players that timed out
            // recently are left out, so they do not cost another timeout.
            if (name.startsWith(NamePrefix) && name.size() > NamePrefix.size() && !m_owner.isSilent(name))
                m_players.append(name);
        }
        // The bus promises no order for its names; sorting makes the choice between equal
        // candidates repeatable.
        std::sort(m_players.begin(), m_players.end());
        for (const QString& player : std::as_const(m_players)) {
            QDBusMessage question = QDBusMessage::createMethodCall(player, ObjectPath, PropertiesInterface,
                                                                   QStringLiteral("Get"));
            question << PlayerInterface << QStringLiteral("PlaybackStatus");
            send(question, [this, player](const QDBusMessage& answer) {
                if (isTimeout(answer)) {
                    // Leaves m_silent alone, unlike silent(), since another player may still be
                    // chosen. Having no entry in m_statuses, this one cannot be.
                    m_owner.markSilent(player);
                    return;
                }
                // A player that answers with an error still answers.
                m_statuses.insert(player,
                                  answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty()
                                      ? unmarshalled(answer.arguments().constFirst()).toString()
                                      : QString());
            });
        }
        then(&Operation::choose);
    }

    void choose() {
        for (const QString& player : std::as_const(m_players)) {
            // The first playing player wins, otherwise the first that answered. With a paused, b
            // playing and c playing, a is taken first, then b replaces it and the loop ends.
            if (m_statuses.value(player) == QLatin1String("Playing")) {
                m_report.player = player;
                break;
            }
            if (m_report.player.isEmpty() && m_statuses.contains(player))
                m_report.player = player;
        }
        if (m_report.player.isEmpty()) {
            finish(Outcome::NoPlayer);
            return;
        }
        switch (m_action) {
        case Action::Find:
            // Nothing is sent, so the then() below runs answered at once and the report carries
            // just the player's name.
            break;
        case Action::Show:
            askMetadata();
            askTrackList();
            askProperty(PlayerInterface, QStringLiteral("Position"),
                        [this](const QVariant& value) { m_report.position = toInteger(value); });
            break;
        case Action::Previous:
        case Action::Next:
            // Sent right behind the command, so the player answers them after it has moved.
            command(PlayerInterface,
                    m_action == Action::Next ? QStringLiteral("Next") : QStringLiteral("Previous"));
            askTrackList();
            askMetadata();
            break;
        case Action::Play:
            command(PlayerInterface, QStringLiteral("Play"));
            break;
        case Action::Pause:
            // PlayPause is a toggle: a player that is already paused starts playing again.
            command(PlayerInterface, QStringLiteral("PlayPause"));
            break;
        case Action::Stop:
            command(PlayerInterface, QStringLiteral("Stop"));
            break;
        case Action::First:
        case Action::Last:
            askTrackList();
            // GoTo needs a track id, so the list has to arrive first. This case returns because
            // the then() after the switch would replace goToTrack as the next stage.
            then(&Operation::goToTrack);
            return;
        case Action::Close:
            // Without a usable answer m_canQuit stays false, and quit ends with CannotQuit unless
            // the player was silent.
            askProperty(RootInterface, QStringLiteral("CanQuit"),
                        [this](const QVariant& value) { m_canQuit = value.toBool(); });
            then(&Operation::quit);
            return;
        }
        then(&Operation::answered);
    }

    void goToTrack() {
        // Tested first, because a timeout also leaves the track list missing and would otherwise
        // be reported as NoTrackList.
        if (m_silent) {
            finish(Outcome::Silent);
            return;
        }
        if (!m_hasTrackList || m_tracks.isEmpty()) {
            finish(Outcome::NoTrackList);
            return;
        }
        const QString id = m_action == Action::Last ? m_tracks.constLast() : m_tracks.constFirst();
        // Wrapped as an object path, the type GoTo expects; a plain QString would be sent as a
        // string argument.
        command(TrackListInterface, QStringLiteral("GoTo"), {QVariant::fromValue(QDBusObjectPath(id))});
        then(&Operation::answered);
    }

    void quit() {
        if (m_silent) {
            finish(Outcome::Silent);
            return;
        }
        if (!m_canQuit) {
            finish(Outcome::CannotQuit);
            return;
        }
        command(RootInterface, QStringLiteral("Quit"));
        then(&Operation::quitAnswered);
    }

    void quitAnswered() {
        // A player that quits before it answers leaves the bus, which then answers "no reply" in its
        // place, as it does for a player that is too slow: the bus tells the two apart.
        if (!isTimeout(m_commandReply)) {
            answered();
            return;
        }
        QDBusMessage question = busCall(QStringLiteral("NameHasOwner"));
        question << m_report.player;
        send(question, [this](const QDBusMessage& reply) {
            // If the bus gives no usable answer, the player does not count as gone and is treated
            // as silent.
            const bool gone = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                              !reply.arguments().constFirst().toBool();
            // An empty message is neither an error nor a timeout, so answered reports Done:
            // leaving the bus is what Quit was meant to achieve.
            if (gone)
                m_commandReply = QDBusMessage();
            else
                silent();
        });
        then(&Operation::answered);
    }

    void answered() {
        // A player can send tracks while denying that it has a track list; those stay out of the
        // report, and its playlist length is 0.
        if (m_hasTrackList)
            m_report.tracks = m_tracks;
        // The command's handler only stores the reply, so its timeout is noted here, whereas
        // askProperty notes its own.
        if (m_commandSent && isTimeout(m_commandReply))
            silent();
        // Runs from the special to the general. A timeout and a vanished player are error messages
        // too, so testing for Refused first would swallow both.
        if (m_silent) {
            finish(Outcome::Silent);
        } else if (m_commandSent && isGone(m_commandReply)) {
            finish(Outcome::NoPlayer);
        } else if (m_commandSent && m_commandReply.type() == QDBusMessage::ErrorMessage) {
            // An error may come without a text; its name is then shown instead.
            m_report.error = m_commandReply.errorMessage().isEmpty() ? m_commandReply.errorName()
                                                                     : m_commandReply.errorMessage();
            finish(Outcome::Refused);
        } else {
            finish(Outcome::Done);
        }
    }

    void finish(Outcome outcome) {
        m_report.outcome = outcome;
        // The chosen player may have left the bus before its command arrived, so its name must not
        // stay in a NoPlayer report.
        if (outcome == Outcome::NoPlayer)
            m_report.player.clear();
        // The requester's function runs inside this call, so the stages do nothing more after
        // finish.
        m_owner.finished(this);
    }

    MediaPlayer& m_owner;
    const Action m_action;
    const QPointer<const QObject> m_context;
    // m_context turns null when its object is destroyed. This flag tells that case, where the
    // report is dropped, from a request made without a context, which is still answered.
    const bool m_hasContext;
    const Done m_done;
    Report m_report;
    int m_pending = 0;
    Stage m_next = nullptr;
    QStringList m_players;
    // A missing entry means the player timed out; an empty text means it answered without a usable
    // status.
    QHash<QString, QString> m_statuses;
    bool m_hasTrackList = false;
    QStringList m_tracks;
    bool m_canQuit = false;
    bool m_commandSent = false;
    QDBusMessage m_commandReply;
    bool m_silent = false;
};

// The timeout is in milliseconds and applies to each call separately, not to a whole operation.
MediaPlayer::MediaPlayer(const DeferredBus& bus, int timeout, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
    , m_timeout(timeout) {}

// The operations still out are children: they go with it, and nobody hears of them.
MediaPlayer::~MediaPlayer() = default;

void MediaPlayer::carryOut(Action action, const QObject* context, Done done) {
    m_operations.append(new Operation(*this, action, context, std::move(done)));
    // Starting through the event loop keeps done from running inside carryOut, even when the bus
    // is not connected. With more than one entry, a start is already queued or finished will queue
    // it, so none is added.
    if (!m_running && m_operations.size() == 1)
        QMetaObject::invokeMethod(this, &MediaPlayer::startNext, Qt::QueuedConnection);
}

void MediaPlayer::startNext() {
    if (m_running || m_operations.isEmpty())
        return;
    // Set before start(), which may finish at once and clear it again through finished. Set
    // afterwards, it would stay true and stall the queue.
    m_running = true;
    m_operations.constFirst()->start();
}

void MediaPlayer::finished(Operation* operation) {
    // The queue is settled before deliver, because the requester may call carryOut again from its
    // function. If the queue is empty then, the new operation has size 1 and queues its own start.
    m_operations.removeOne(operation);
    m_running = false;
    // Called from inside the operation's own work.
    operation->deleteLater();
    if (!m_operations.isEmpty())
        QMetaObject::invokeMethod(this, &MediaPlayer::startNext, Qt::QueuedConnection);
    // The operation still exists here, since deleteLater takes effect only back in the event loop.
    operation->deliver();
}

void MediaPlayer::markSilent(const QString& service) {
    // Expired entries are cleared on each insertion, which keeps the table from growing with
    // players long gone. Inserting a known name restarts its time.
    m_silentUntil.removeIf([](const auto& entry) { return entry.value().hasExpired(); });
    m_silentUntil.insert(service, QDeadlineTimer(SilenceMemory));
}

bool MediaPlayer::isSilent(const QString& service) const {
    const auto found = m_silentUntil.constFind(service);
    // An expired entry may still be in the table, so finding it is not enough.
    return found != m_silentUntil.constEnd() && !found->hasExpired();
}

int MediaPlayer::Report::playlistLength() const {
    return clampedInt(tracks.size());
}

int MediaPlayer::Report::playlistPosition() const {
    if (tracks.isEmpty())
        return 0;
    const QString current = toPath(metadata.value(QStringLiteral("mpris:trackid")));
    if (current.isEmpty())
        return 0;
    // Positions count from 1: the third track has index 2 and gives 3. An id that is not in the
    // list has index -1 and gives 0, the same as unknown.
    return clampedInt(tracks.indexOf(current) + 1);
}

int MediaPlayer::Report::sampleRate() const {
    // From 1000 up the value is taken as hertz: 44100 gives 44, while 48 stays 48.
    return metadataNumber(metadata, "samplerate", 1000);
}

int MediaPlayer::Report::bitRate() const {
    // From 10000 up the value is taken as bits per second: 320000 gives 320, while 1411 is kept.
    return metadataNumber(metadata, "bitrate", 10000);
}

qint64 MediaPlayer::Report::playPosition() const {
    // MPRIS counts in microseconds, so 1500000 gives 1500 milliseconds. A negative position counts
    // as 0.
    return qMax<qint64>(position, 0) / 1000;
}

qint64 MediaPlayer::Report::songLength() const {
    // Microseconds to whole seconds, with the fraction cut off: 245900000 gives 245.
    return qMax<qint64>(toInteger(metadata.value(QStringLiteral("mpris:length"))), 0) / 1000000;
}

QString MediaPlayer::Report::caption() const {
    const QString title = unmarshalled(metadata.value(QStringLiteral("xesam:title"))).toString();
    QStringList artists;
    const QVariant artist = unmarshalled(metadata.value(QStringLiteral("xesam:artist")));
    if (isMarshalled(artist))
        artists = toPaths(artist);
    else
        artists = artist.toStringList();
    // Empty names would leave stray commas in the joined text.
    artists.removeAll(QString());
    if (title.isEmpty() && artists.isEmpty())
        return QString();
    // An unknown place is shown as 1, so the caption keeps the number and "." that
    // titleFromCaption looks for.
    const int place = playlistPosition();
    QString text = QString::number(place > 0 ? place : 1) + QStringLiteral(". ");
    if (!artists.isEmpty())
        text += artists.join(QStringLiteral(", ")) + QStringLiteral(" - ");
    // Gives, for example, "3. Artist - Title - Winamp". titleFromCaption searches for this same
    // ending, so the two must change together.
    return text + title + QStringLiteral(" - Winamp");
}

QString MediaPlayer::Report::songTitle() const {
    return titleFromCaption(caption());
}

QString MediaPlayer::Report::timeText(TimeMode mode, qint64* hours) const {
    const qint64 elapsed = roundedSeconds(playPosition());
    // Remaining time falls below zero when the length is unknown or already passed;
    // minutesAndSeconds then shows 00:00.
    const qint64 seconds = mode == TimeMode::Elapsed ? elapsed : songLength() - elapsed;
    return minutesAndSeconds(seconds, hours);
}

QString MediaPlayer::titleFromCaption(const QString& caption) {
    // In "3. Abc - Winamp" the ending is found at 6 and the "." at 1, so the title starts at 3 and
    // is "Abc".
    const qsizetype end = caption.indexOf(QLatin1String(" - Winamp"));
    if (end < 0)
        return QString();
    // The first "." ends the track number; the title starts after the space behind it. Without a "."
    // it starts at the second character.
    const qsizetype start = caption.indexOf(QLatin1Char('.')) + 2;
    // Also keeps a negative length from reaching mid(), which would take it as everything up to
    // the end.
    if (end <= start)
        return QString();
    QString title = caption.mid(start, end - start);
    if (title.endsWith(QLatin1Char(' ')))
        title.chop(1);
    return title;
}

QString MediaPlayer::minutesAndSeconds(qint64 seconds, qint64* hours) {
    qint64 rest = qMax<qint64>(seconds, 0);
    const qint64 wholeHours = rest / 3600;
    rest -= wholeHours * 3600;
    const qint64 minutes = rest / 60;
    rest -= minutes * 60;
    // Whole hours are left out of the text and go only to this pointer: 3725 seconds give 1 hour
    // and "02:05".
    if (hours)
        *hours = wholeHours;
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
}

qint64 MediaPlayer::roundedSeconds(qint64 milliseconds) {
    qint64 seconds = milliseconds / 1000;
    const qint64 rest = milliseconds % 1000;
    // Exact halves go to the even second: 2500 gives 2, 3500 gives 4, and 2501 gives 3. The
    // remainder has the sign of the input, so -1500 takes the other branch and gives -2.
    if (rest > 500 || (rest == 500 && seconds % 2 != 0))
        ++seconds;
    else if (rest < -500 || (rest == -500 && seconds % 2 != 0))
        --seconds;
    return seconds;
}
