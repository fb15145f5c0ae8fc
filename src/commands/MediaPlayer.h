#pragma once

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QHash>
#include <QString>
#include <QVariant>

class QDBusMessage;

// The media player behind "/wa ": whatever player publishes the MPRIS 2 interface on the session bus.
// Every operation looks the player up again; when none is found a command does nothing and a question
// answers 0. No question waits longer than the timeout: a player that does not answer in time counts as
// no answer, and as not running for a few seconds after, so that one command never waits on it twice.
class MediaPlayer {
public:
    static constexpr int DefaultTimeout = 500; // milliseconds for any one question
    static constexpr int SilenceMemory = 5000; // milliseconds a silent player is passed over

    enum class TimeMode { Elapsed, Remaining };

    explicit MediaPlayer(const QDBusConnection& bus = QDBusConnection::sessionBus(),
                         int timeout = DefaultTimeout);

    // The bus name of the player: one that is playing, else the first in sorted order; empty when
    // none runs.
    QString find();
    bool isRunning() { return !find().isEmpty(); }

    void previous();
    void play();
    // Pauses, or plays on when paused.
    void pause();
    void stop();
    void next();
    // The first and the last track of the player's track list, when it publishes one.
    void first();
    void last();
    // Asks the player to quit, when it allows that.
    void close();

    // Players publish no version number: always 0.
    int version();
    // The number of tracks in the track list and the 1-based place of the current one in it; 0 for a
    // player without a track list.
    int playlistLength();
    int playlistPosition();
    // kHz and kbps of the current song, when the player names them in its metadata; otherwise 0.
    int sampleRate();
    int bitRate();
    // Milliseconds into the current song.
    qint64 playPosition();
    // Length of the current song in whole seconds.
    qint64 songLength();

    // The player's state in the form of a Winamp caption, "7. Artist - Title - Winamp"; empty when
    // no player runs or it has no song.
    QString caption();
    // The song title read from caption().
    QString songTitle();
    // The play position (elapsed) or what is left of the song (remaining) as "mm:ss"; the whole hours
    // go to `hours` when given.
    QString timeText(TimeMode mode, qint64* hours = nullptr);

    // The title in a caption of track number, ". ", title and " - Winamp": from the second character
    // after the first "." up to the first " - Winamp", one trailing space dropped. A caption without
    // " - Winamp" holds no song title: empty.
    static QString titleFromCaption(const QString& caption);
    // Seconds as "mm:ss" within the hour, the hours handed back; a negative time shows as "00:00".
    static QString minutesAndSeconds(qint64 seconds, qint64* hours = nullptr);
    // Milliseconds to whole seconds, to the nearest, an exact half to the even neighbour.
    static qint64 roundedSeconds(qint64 milliseconds);

private:
    QDBusMessage call(const QString& service, const QString& interface, const QString& method,
                      const QVariantList& arguments = {});
    // A property of the player, or an invalid value when it gives none in time.
    QVariant property(const QString& service, const QString& interface, const QString& name);
    QVariantMap metadata(const QString& service);
    // The track ids of the player's track list; empty without one.
    QStringList tracks(const QString& service);
    int metadataNumber(const QString& service, const char* name, double unitsPerOne);
    void playerCommand(const QString& method);
    void goToTrack(bool last);
    bool isSilent(const QString& service) const;

    QDBusConnection m_bus;
    int m_timeout;
    QHash<QString, QDeadlineTimer> m_silentUntil;
};
