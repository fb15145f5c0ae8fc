#pragma once

#include "platform/DeferredBus.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// The media player behind "/wa ": whatever player publishes the MPRIS 2 interface on the session bus.
//
// Nothing here waits for a player. An operation sends its questions and commands over the bus and
// reports, from the event loop, once the player has answered them or once one has gone unanswered for the
// timeout; meanwhile the program goes on. Each operation looks the player up again. A player that left a
// question unanswered counts as not running for a few seconds after, so that the operations after it
// do not wait on it again. Operations run one after another in the order asked, so their reports come
// in that order.
class MediaPlayer : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultTimeout = 500; // milliseconds for any one question
    static constexpr int SilenceMemory = 5000; // milliseconds a silent player is passed over

    enum class TimeMode { Elapsed, Remaining };

    enum class Action {
        Find,     // only finds the player
        Show,     // reads the song: its metadata, the play position and the track list
        Previous, // the command, then reads the track list and the current track
        Play,
        Pause, // pauses, or plays on when paused
        Stop,
        Next,  // the command, then reads the track list and the current track
        First, // the first and the last track of the track list, when the player has one
        Last,
        Close, // asks the player to quit, when it allows that
    };

    // What one operation found out.
    struct Report {
        enum class Outcome {
            NoPlayer,    // no player runs, or none answered
            Done,        // carried out, and every question answered
            Refused,     // the player answered the command with an error, `error`
            CannotQuit,  // Close: the player does not allow it
            NoTrackList, // First, Last: the player has no track list or an empty one; nothing was sent
            Silent,      // the player left a question or the command unanswered
        };

        Outcome outcome = Outcome::NoPlayer;
        // The bus name of the player: one that is playing, else the first in sorted order.
        QString player;
        // The player's words when it refused, as it gave them.
        QString error;
        // The track ids of the player's track list; empty without one.
        QStringList tracks;
        QVariantMap metadata;
        // Microseconds into the current song, as the player said.
        qint64 position = 0;

        // The number of tracks and the 1-based place of the current one in the track list; 0 without
        // a track list, and a place of 0 for a track not in it.
        int playlistLength() const;
        int playlistPosition() const;
        // kHz and kbps of the current song, when the player names them in its metadata; otherwise 0.
        int sampleRate() const;
        int bitRate() const;
        // Milliseconds into the current song.
        qint64 playPosition() const;
        // Length of the current song in whole seconds.
        qint64 songLength() const;
        // The song in the form of a Winamp caption, "7. Artist - Title - Winamp"; empty when the player
        // has no song.
        QString caption() const;
        // The song title read from caption().
        QString songTitle() const;
        // The play position (elapsed) or what is left of the song (remaining) as "mm:ss"; the whole
        // hours go to `hours` when given.
        QString timeText(TimeMode mode, qint64* hours = nullptr) const;
    };
    using Done = std::function<void(const Report& report)>;

    explicit MediaPlayer(const DeferredBus& bus = DeferredBus(), int timeout = DefaultTimeout,
                         QObject* parent = nullptr);
    ~MediaPlayer() override;

    // Finds the player and carries the action out on it. Returns at once; `done` is called once, from
    // the event loop, with what came of it, unless `context` has gone by then. `done` may ask for
    // more, but must not destroy this object.
    void carryOut(Action action, const QObject* context, Done done);

    // Players publish no version number: always 0.
    static int version() { return 0; }

    // The title in a caption of track number, ". ", title and " - Winamp": from the second character
    // after the first "." up to the first " - Winamp", one trailing space dropped. A caption without
    // " - Winamp" holds no song title: empty.
    static QString titleFromCaption(const QString& caption);
    // Seconds as "mm:ss" within the hour, the hours handed back; a negative time shows as "00:00".
    static QString minutesAndSeconds(qint64 seconds, qint64* hours = nullptr);
    // Milliseconds to whole seconds, to the nearest, an exact half to the even neighbour.
    static qint64 roundedSeconds(qint64 milliseconds);

private:
    class Operation;

    void startNext();
    void finished(Operation* operation);
    void markSilent(const QString& service);
    bool isSilent(const QString& service) const;

    DeferredBus m_bus;
    int m_timeout;
    QHash<QString, QDeadlineTimer> m_silentUntil;
    // The operations asked for, the first one running.
    QList<Operation*> m_operations;
    bool m_running = false;
};
