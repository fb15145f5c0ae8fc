#include "commands/MediaPlayer.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <algorithm>
#include <limits>

namespace {

const QString NamePrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString RootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString TrackListInterface = QStringLiteral("org.mpris.MediaPlayer2.TrackList");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Values inside a variant that Qt does not turn into a plain type arrive still marshalled.
QVariant unmarshalled(const QVariant& value) {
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
    return value.toStringList();
}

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
        if (!(number > -9.2e18 && number < 9.2e18))
            return 0;
        return qint64(number);
    }
    if (value.metaType().id() == QMetaType::ULongLong)
        return qint64(qMin<quint64>(value.toULongLong(), quint64(std::numeric_limits<qint64>::max())));
    return value.toLongLong();
}

int clampedInt(qint64 value) {
    return int(
        qBound(qint64(std::numeric_limits<int>::min()), value, qint64(std::numeric_limits<int>::max())));
}

bool isTimeout(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ErrorMessage)
        return false;
    const QString name = reply.errorName();
    return name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
           name == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
           name == QLatin1String("org.freedesktop.DBus.Error.TimedOut");
}

} // namespace

MediaPlayer::MediaPlayer(const QDBusConnection& bus, int timeout)
    : m_bus(bus)
    , m_timeout(timeout) {}

QDBusMessage MediaPlayer::call(const QString& service, const QString& interface, const QString& method,
                               const QVariantList& arguments) {
    if (!m_bus.isConnected() || isSilent(service))
        return QDBusMessage();
    QDBusMessage message = QDBusMessage::createMethodCall(service, ObjectPath, interface, method);
    message.setArguments(arguments);
    // Blocks without an event loop, so nothing else runs meanwhile, and never longer than the timeout.
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, m_timeout);
    if (isTimeout(reply))
        m_silentUntil.insert(service, QDeadlineTimer(SilenceMemory));
    return reply;
}

bool MediaPlayer::isSilent(const QString& service) const {
    const auto found = m_silentUntil.constFind(service);
    return found != m_silentUntil.constEnd() && !found->hasExpired();
}

QVariant MediaPlayer::property(const QString& service, const QString& interface, const QString& name) {
    const QDBusMessage reply = call(service, PropertiesInterface, QStringLiteral("Get"), {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QVariant();
    return unmarshalled(reply.arguments().constFirst());
}

QString MediaPlayer::find() {
    if (!m_bus.isConnected())
        return QString();
    const QDBusMessage listNames = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    const QDBusMessage reply = m_bus.call(listNames, QDBus::Block, m_timeout);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QString();
    QStringList players;
    for (const QString& name : reply.arguments().constFirst().toStringList()) {
        if (name.startsWith(NamePrefix) && name.size() > NamePrefix.size())
            players.append(name);
    }
    std::sort(players.begin(), players.end());

    QString firstAnswering;
    for (const QString& player : qAsConst(players)) {
        const QVariant status = property(player, PlayerInterface, QStringLiteral("PlaybackStatus"));
        if (isSilent(player))
            continue;
        if (status.toString() == QLatin1String("Playing"))
            return player;
        if (firstAnswering.isEmpty())
            firstAnswering = player;
    }
    return firstAnswering;
}

void MediaPlayer::playerCommand(const QString& method) {
    const QString player = find();
    if (!player.isEmpty())
        call(player, PlayerInterface, method);
}

void MediaPlayer::previous() {
    playerCommand(QStringLiteral("Previous"));
}

void MediaPlayer::play() {
    playerCommand(QStringLiteral("Play"));
}

void MediaPlayer::pause() {
    playerCommand(QStringLiteral("PlayPause"));
}

void MediaPlayer::stop() {
    playerCommand(QStringLiteral("Stop"));
}

void MediaPlayer::next() {
    playerCommand(QStringLiteral("Next"));
}

QStringList MediaPlayer::tracks(const QString& service) {
    if (!property(service, RootInterface, QStringLiteral("HasTrackList")).toBool())
        return {};
    return toPaths(property(service, TrackListInterface, QStringLiteral("Tracks")));
}

void MediaPlayer::goToTrack(bool last) {
    const QString player = find();
    if (player.isEmpty())
        return;
    const QStringList ids = tracks(player);
    if (ids.isEmpty())
        return;
    const QString id = last ? ids.constLast() : ids.constFirst();
    call(player, TrackListInterface, QStringLiteral("GoTo"), {QVariant::fromValue(QDBusObjectPath(id))});
}

void MediaPlayer::first() {
    goToTrack(false);
}

void MediaPlayer::last() {
    goToTrack(true);
}

void MediaPlayer::close() {
    const QString player = find();
    if (player.isEmpty())
        return;
    if (property(player, RootInterface, QStringLiteral("CanQuit")).toBool())
        call(player, RootInterface, QStringLiteral("Quit"));
}

int MediaPlayer::version() {
    return 0;
}

QVariantMap MediaPlayer::metadata(const QString& service) {
    return toMap(property(service, PlayerInterface, QStringLiteral("Metadata")));
}

int MediaPlayer::playlistLength() {
    const QString player = find();
    if (player.isEmpty())
        return 0;
    return clampedInt(tracks(player).size());
}

int MediaPlayer::playlistPosition() {
    const QString player = find();
    if (player.isEmpty())
        return 0;
    const QStringList ids = tracks(player);
    if (ids.isEmpty())
        return 0;
    const QString current = toPath(metadata(player).value(QStringLiteral("mpris:trackid")));
    if (current.isEmpty())
        return 0;
    return clampedInt(ids.indexOf(current) + 1);
}

// MPRIS names no sample or bit rate; some players add one to the metadata, under a name of their own
// ending in "bitrate" or "samplerate", counted in bits or in kilobits per second, in hertz or kilohertz.
int MediaPlayer::metadataNumber(const QString& service, const char* name, double unitsPerOne) {
    const QVariantMap values = metadata(service);
    const QLatin1String wanted(name);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const QString key = it.key().section(QLatin1Char(':'), -1).toLower();
        if (key != wanted && key != QLatin1String("audio") + wanted)
            continue;
        const QVariant value = unmarshalled(it.value());
        if (!isNumber(value))
            continue;
        const double number = value.toDouble();
        if (!(number >= 0 && number < 1e12))
            return 0;
        // A value this large is in the smaller unit.
        return clampedInt(qint64(number >= unitsPerOne ? number / 1000 : number));
    }
    return 0;
}

int MediaPlayer::sampleRate() {
    const QString player = find();
    return player.isEmpty() ? 0 : metadataNumber(player, "samplerate", 1000);
}

int MediaPlayer::bitRate() {
    const QString player = find();
    return player.isEmpty() ? 0 : metadataNumber(player, "bitrate", 10000);
}

qint64 MediaPlayer::playPosition() {
    const QString player = find();
    if (player.isEmpty())
        return 0;
    return qMax<qint64>(toInteger(property(player, PlayerInterface, QStringLiteral("Position"))), 0) / 1000;
}

qint64 MediaPlayer::songLength() {
    const QString player = find();
    if (player.isEmpty())
        return 0;
    return qMax<qint64>(toInteger(metadata(player).value(QStringLiteral("mpris:length"))), 0) / 1000000;
}

QString MediaPlayer::caption() {
    const QString player = find();
    if (player.isEmpty())
        return QString();
    const QVariantMap values = metadata(player);
    const QString title = unmarshalled(values.value(QStringLiteral("xesam:title"))).toString();
    QStringList artists;
    const QVariant artist = unmarshalled(values.value(QStringLiteral("xesam:artist")));
    if (isMarshalled(artist))
        artists = toPaths(artist);
    else
        artists = artist.toStringList();
    artists.removeAll(QString());
    if (title.isEmpty() && artists.isEmpty())
        return QString();
    const int position = playlistPosition();
    QString text = QString::number(position > 0 ? position : 1) + QStringLiteral(". ");
    if (!artists.isEmpty())
        text += artists.join(QStringLiteral(", ")) + QStringLiteral(" - ");
    return text + title + QStringLiteral(" - Winamp");
}

QString MediaPlayer::songTitle() {
    return titleFromCaption(caption());
}

QString MediaPlayer::timeText(TimeMode mode, qint64* hours) {
    const qint64 position = roundedSeconds(playPosition());
    const qint64 seconds = mode == TimeMode::Elapsed ? position : songLength() - position;
    return minutesAndSeconds(seconds, hours);
}

QString MediaPlayer::titleFromCaption(const QString& caption) {
    const qsizetype end = caption.indexOf(QLatin1String(" - Winamp"));
    if (end < 0)
        return QString();
    // The first "." ends the track number; the title starts after the space behind it. Without a "."
    // it starts at the second character.
    const qsizetype start = caption.indexOf(QLatin1Char('.')) + 2;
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
    if (hours)
        *hours = wholeHours;
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
}

qint64 MediaPlayer::roundedSeconds(qint64 milliseconds) {
    qint64 seconds = milliseconds / 1000;
    const qint64 rest = milliseconds % 1000;
    if (rest > 500 || (rest == 500 && seconds % 2 != 0))
        ++seconds;
    else if (rest < -500 || (rest == -500 && seconds % 2 != 0))
        --seconds;
    return seconds;
}
