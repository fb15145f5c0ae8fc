/*
 * Runs MediaPlayer against fake players in processes of their own on the session bus. A JSON
 * object sets up each fake; the test then asks MediaPlayer for an action, waits in the event loop
 * for the Report and compares it with what the fake was told to be. The calls the fake received
 * show which commands and questions really went out. Later cases freeze a player or make it ignore
 * one request, to check that a silent player is passed over. The caption, time and rounding
 * helpers are tested without a player.
 */
#include "commands/MediaPlayer.h"
#include "support/FakePlayerProcess.h"

#include <QJsonArray>
#include <QtTest>

#include <memory>
#include <optional>
#include <vector>

namespace {

using Action = MediaPlayer::Action;
using Report = MediaPlayer::Report;
using Outcome = MediaPlayer::Report::Outcome;

// MPRIS players own bus names with this prefix. The fakes are configured with the part after it,
// while Report::player holds the full name.
const QString Prefix = QStringLiteral("org.mpris.MediaPlayer2.");

// Carries the action out and waits for its report; fails the test when none comes.
Report reportOf(MediaPlayer& media, Action action) {
    std::optional<Report> report;
    media.carryOut(action, nullptr, [&report](const Report& given) { report = given; });
    // The wait runs the event loop, without which no report is delivered.
    if (!QTest::qWaitFor([&report] { return report.has_value(); }, 10000)) {
        // QFAIL would return without a value, which this function cannot do. The qFail call marks
        // the test as failed but does not leave it, so an empty report goes back to the caller.
        QTest::qFail("no report came", __FILE__, __LINE__);
        return Report();
    }
    return *report;
}

// A player with no tracks or song set, for the tests that care about names and status alone.
QJsonObject player(const QString& name, const QString& status = QStringLiteral("Stopped")) {
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("status"), status}};
}

// A player of five tracks on the third, by A and B, 61 s into a song of 200 s.
QJsonObject playingSong() {
    QJsonObject config = player(QStringLiteral("song"), QStringLiteral("Playing"));
    config.insert(QStringLiteral("tracks"), 5);
    config.insert(QStringLiteral("current"), 3);
    config.insert(QStringLiteral("title"), QStringLiteral("Song"));
    config.insert(QStringLiteral("artists"), QJsonArray{QStringLiteral("A"), QStringLiteral("B")});
    // Length and position are in microseconds, as in MPRIS, so 200e6 is 200 s.
    config.insert(QStringLiteral("length"), 200e6);
    config.insert(QStringLiteral("position"), 61e6);
    return config;
}

// Returns a changed copy, so one base configuration can serve many rows. An undefined value takes
// the key out, which is how a row describes a player that lacks it.
QJsonObject with(QJsonObject config, const QString& key, const QJsonValue& value) {
    if (value.isUndefined())
        config.remove(key);
    else
        config.insert(key, value);
    return config;
}

} // namespace

// Makes the two enums usable as data columns and in QFETCH. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(MediaPlayer::Action)
Q_DECLARE_METATYPE(MediaPlayer::Report::Outcome)

class TestMediaPlayer : public QObject {
    Q_OBJECT
private slots:
    // Runs before each row. Without a bus no player can be found, and the cases that expect none
    // would pass for the wrong reason.
    void init() { QVERIFY(QDBusConnection::sessionBus().isConnected()); }

    void findsThePlayingPlayerElseTheFirst_data() {
        QTest::addColumn<QList<QJsonObject>>("players");
        QTest::addColumn<QString>("found");
        QTest::newRow("none") << QList<QJsonObject>() << QString();
        QTest::newRow("one, stopped")
            << QList<QJsonObject>{player(QStringLiteral("solo"))} << Prefix + QStringLiteral("solo");
        // beta comes first neither in starting order nor by name, so its status alone can get it
        // chosen.
        QTest::newRow("several, one playing")
            << QList<QJsonObject>{player(QStringLiteral("alpha"), QStringLiteral("Paused")),
                                  player(QStringLiteral("gamma")),
                                  player(QStringLiteral("beta"), QStringLiteral("Playing"))}
            << Prefix + QStringLiteral("beta");
        // First means first by name: gamma is started before alpha, yet alpha is found.
        QTest::newRow("several, none playing")
            << QList<QJsonObject>{player(QStringLiteral("gamma")),
                                  player(QStringLiteral("alpha"), QStringLiteral("Paused")),
                                  player(QStringLiteral("beta"))}
            << Prefix + QStringLiteral("alpha");
    }
    void findsThePlayingPlayerElseTheFirst() {
        QFETCH(QList<QJsonObject>, players);
        QFETCH(QString, found);
        // Holds the fakes until the function ends, so they are all still there while MediaPlayer
        // looks for them.
        std::vector<std::unique_ptr<FakePlayerProcess>> processes;
        for (const QJsonObject& config : players) {
            processes.push_back(std::make_unique<FakePlayerProcess>());
            QVERIFY(processes.back()->start(config));
        }
        MediaPlayer media;
        const auto report = reportOf(media, Action::Find);
        QCOMPARE(report.player, found);
        // The outcome follows from the expected name: an empty one means that no player was found.
        QCOMPARE(report.outcome, found.isEmpty() ? Outcome::NoPlayer : Outcome::Done);
    }

    void withoutAPlayerEveryActionFindsNone_data() {
        QTest::addColumn<Action>("action");
        // The rows are named after the number of the action, as the enum gives no text of its own.
        for (const Action action : {Action::Find, Action::Show, Action::Previous, Action::Play, Action::Pause,
                                    Action::Stop, Action::Next, Action::First, Action::Last, Action::Close})
            QTest::addRow("%d", int(action)) << action;
    }
    void withoutAPlayerEveryActionFindsNone() {
        QFETCH(Action, action);
        // The second connection has a name that was never connected. MediaPlayer must still send a
        // report on it, the same one as on a working bus without players.
        for (const QDBusConnection& bus :
             {QDBusConnection::sessionBus(), QDBusConnection(QStringLiteral("no bus"))}) {
            MediaPlayer media(bus);
            const auto report = reportOf(media, action);
            QCOMPARE(report.outcome, Outcome::NoPlayer);
            QCOMPARE(report.player, QString());
            // A report without a player is still fit to read: numbers are 0, texts are empty and
            // the time is "00:00", so callers need not check the outcome first.
            QCOMPARE(report.playlistLength(), 0);
            QCOMPARE(report.playlistPosition(), 0);
            QCOMPARE(report.sampleRate(), 0);
            QCOMPARE(report.bitRate(), 0);
            QCOMPARE(report.playPosition(), qint64(0));
            QCOMPARE(report.songLength(), qint64(0));
            QCOMPARE(report.caption(), QString());
            QCOMPARE(report.songTitle(), QString());
            QCOMPARE(report.timeText(MediaPlayer::TimeMode::Elapsed), QStringLiteral("00:00"));
        }
        QCOMPARE(MediaPlayer::version(), 0);
    }

    void commandsReachThePlayer_data() {
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<int>("position"); // playlist position afterwards; -1: the player has gone
        const QJsonObject song = playingSong();
        // Two ways of having no usable list: the player offers no track list at all, or offers one
        // with nothing in it.
        const QJsonObject noList = with(song, QStringLiteral("trackList"), false);
        const QJsonObject emptyList = with(song, QStringLiteral("tracks"), 0);
        QTest::newRow("previous") << song << Action::Previous << QStringList{"Previous"} << Outcome::Done
                                  << 2;
        QTest::newRow("play") << song << Action::Play << QStringList{"Play"} << Outcome::Done << 3;
        // Pause goes out as PlayPause, so asking for it on a paused player starts it again.
        QTest::newRow("pause") << song << Action::Pause << QStringList{"PlayPause"} << Outcome::Done << 3;
        QTest::newRow("stop") << song << Action::Stop << QStringList{"Stop"} << Outcome::Done << 3;
        QTest::newRow("next") << song << Action::Next << QStringList{"Next"} << Outcome::Done << 4;
        // MPRIS has no command for the first or last track. The id is taken from the end of the
        // track list in question and sent with GoTo, here track 1 and below track 5 of five.
        QTest::newRow("first") << song << Action::First << QStringList{"GoTo /org/kestrel/Track/1"}
                               << Outcome::Done << 1;
        QTest::newRow("last") << song << Action::Last << QStringList{"GoTo /org/kestrel/Track/5"}
                              << Outcome::Done << 5;
        // Without a list there is no id to go to, so nothing is sent and the outcome says why.
        QTest::newRow("first, no track list")
            << noList << Action::First << QStringList() << Outcome::NoTrackList << 0;
        QTest::newRow("last, no track list")
            << noList << Action::Last << QStringList() << Outcome::NoTrackList << 0;
        // An empty list gives the same outcome as a missing one.
        QTest::newRow("first, empty track list")
            << emptyList << Action::First << QStringList() << Outcome::NoTrackList << 0;
        QTest::newRow("close") << song << Action::Close << QStringList{"Quit"} << Outcome::Done << -1;
        // This player goes away without replying to Quit. As leaving is what was asked for, that
        // counts as done and not as silence.
        QTest::newRow("close, leaving without an answer")
            << with(song, QStringLiteral("quitsSilently"), true) << Action::Close << QStringList{"Quit"}
            << Outcome::Done << -1;
        // The permission is read first, so a player that does not allow it never gets the Quit.
        QTest::newRow("close, not allowed") << with(song, QStringLiteral("canQuit"), false) << Action::Close
                                            << QStringList() << Outcome::CannotQuit << 3;
        // Unlike the row above, the command does reach the player, which answers with an error and
        // keeps running on track 3.
        QTest::newRow("close, refused") << with(song, QStringLiteral("refuses"), QJsonArray{"Quit"})
                                        << Action::Close << QStringList{"Quit"} << Outcome::Refused << 3;
        QTest::newRow("next, refused") << with(song, QStringLiteral("refuses"), QJsonArray{"Next"})
                                       << Action::Next << QStringList{"Next"} << Outcome::Refused << 3;
    }
    void commandsReachThePlayer() {
        QFETCH(QJsonObject, config);
        QFETCH(Action, action);
        QFETCH(QStringList, calls);
        QFETCH(Outcome, outcome);
        QFETCH(int, position);
        FakePlayerProcess process;
        QVERIFY(process.start(config));
        MediaPlayer media;
        const auto report = reportOf(media, action);
        QCOMPARE(report.outcome, outcome);
        // The text is the player's own error message, passed on in the report. Other outcomes
        // leave it empty.
        QCOMPARE(report.error, outcome == Outcome::Refused ? QStringLiteral("Not now") : QString());
        // Compared again and again while the event loop runs, so the list of calls may come in
        // later than the report.
        QTRY_COMPARE(process.calls(), calls);
        // After a close the process must really end, and a new search must find nothing.
        if (position < 0) {
            QVERIFY(process.waitForEnd(5000));
            QCOMPARE(reportOf(media, Action::Find).outcome, Outcome::NoPlayer);
        } else {
            // A second operation reads the position anew, which shows the effect on the player and
            // not just what the first report claimed.
            QCOMPARE(reportOf(media, Action::Show).playlistPosition(), position);
        }
    }

    // Here the position is taken from the report of the skip itself. It must be the new track, 4
    // or 2, and not the 3 from before the command.
    void skippingReadsTheTrackAfterTheSkip_data() {
        QTest::addColumn<Action>("action");
        QTest::addColumn<int>("position");
        QTest::newRow("next") << Action::Next << 4;
        QTest::newRow("previous") << Action::Previous << 2;
    }
    void skippingReadsTheTrackAfterTheSkip() {
        QFETCH(Action, action);
        QFETCH(int, position);
        FakePlayerProcess process;
        QVERIFY(process.start(playingSong()));
        MediaPlayer media;
        const auto report = reportOf(media, action);
        QCOMPARE(report.playlistPosition(), position);
        QCOMPARE(report.playlistLength(), 5);
    }

    void pauseTogglesTheFoundPlayer() {
        FakePlayerProcess process;
        // This one is paused and started first, the other is stopped. Neither is playing, so the
        // name decides and being paused gives no preference.
        QVERIFY(process.start(player(QStringLiteral("p"), QStringLiteral("Paused"))));
        FakePlayerProcess other;
        QVERIFY(other.start(player(QStringLiteral("o"))));
        MediaPlayer media;
        QCOMPARE(reportOf(media, Action::Find).player, Prefix + QStringLiteral("o"));
        QCOMPARE(reportOf(media, Action::Pause).outcome, Outcome::Done);
        // The first by name was told, and it is the playing one now.
        QCOMPARE(other.calls(), QStringList{"PlayPause"});
        QCOMPARE(reportOf(media, Action::Find).player, Prefix + QStringLiteral("o"));
    }

    void reportsComeInTheOrderAsked() {
        FakePlayerProcess process;
        QVERIFY(process.start(playingSong()));
        MediaPlayer media;
        QList<int> positions;
        // Four actions are asked for at once, with no wait between them. From track 3 they lead to
        // 4, still 4, then 3 and 2, so an action that overtook another would change the list.
        for (const Action action : {Action::Next, Action::Show, Action::Previous, Action::Previous}) {
            media.carryOut(action, nullptr, [&positions](const Report& report) {
                positions.append(report.playlistPosition());
            });
        }
        // Nothing is answered before the event loop runs.
        QVERIFY(positions.isEmpty());
        QTRY_COMPARE(positions, (QList<int>{4, 4, 3, 2}));
    }

    void aReportForAnAskerThatHasGoneIsDropped() {
        FakePlayerProcess process;
        QVERIFY(process.start(playingSong()));
        MediaPlayer media;
        QStringList heard;
        // The second argument of carryOut ties the report to an object. Once that object is gone,
        // its callback must not run.
        auto asker = std::make_unique<QObject>();
        media.carryOut(Action::Show, asker.get(), [&heard](const Report&) { heard.append("gone"); });
        // The event loop has not run since the request, so the asker goes while its report is
        // still due.
        asker.reset();
        QObject still;
        media.carryOut(Action::Show, &still, [&heard](const Report&) { heard.append("still"); });
        // The second report comes after the first would have.
        QTRY_COMPARE(heard, QStringList{"still"});
    }

    void playlistLengthAndPosition_data() {
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("position");
        // Positions count from 1, which leaves 0 free to mean that there is none.
        QTest::newRow("third of five") << playingSong() << 5 << 3;
        QTest::newRow("no track list") << with(playingSong(), QStringLiteral("trackList"), false) << 0 << 0;
        QTest::newRow("empty list") << with(playingSong(), QStringLiteral("tracks"), 0) << 0 << 0;
        // Track 9 is not among the five: the length still holds, but there is no position to give.
        QTest::newRow("current not in the list")
            << with(playingSong(), QStringLiteral("current"), 9) << 5 << 0;
    }
    void playlistLengthAndPosition() {
        QFETCH(QJsonObject, config);
        QFETCH(int, length);
        QFETCH(int, position);
        FakePlayerProcess process;
        QVERIFY(process.start(config));
        MediaPlayer media;
        const auto report = reportOf(media, Action::Show);
        QCOMPARE(report.playlistLength(), length);
        QCOMPARE(report.playlistPosition(), position);
    }

    void ratesFromTheMetadata_data() {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<int>("bitRate");
        QTest::newRow("none") << QJsonObject() << 0 << 0;
        // Values in full units come out in thousands: 44100 Hz gives 44, with the fraction
        // dropped, and 192000 gives 192.
        QTest::newRow("hertz and bits per second")
            << QJsonObject{{"xesam:audioSampleRate", 44100}, {"xesam:audioBitrate", 192000}} << 44 << 192;
        // Values already in thousands stay as they are. The keys also differ from the row above in
        // prefix and spelling, and must be found all the same.
        QTest::newRow("kilohertz and kilobits")
            << QJsonObject{{"player:sampleRate", 48}, {"player:bitrate", 320}} << 48 << 320;
        // A string is not read as a number, even when its text is one.
        QTest::newRow("not numbers") << QJsonObject{{"xesam:audioSampleRate", "44100"},
                                                    {"xesam:audioBitrate", "x"}}
                                     << 0 << 0;
        QTest::newRow("negative") << QJsonObject{{"xesam:audioBitrate", -5}} << 0 << 0;
    }
    void ratesFromTheMetadata() {
        QFETCH(QJsonObject, extra);
        QFETCH(int, sampleRate);
        QFETCH(int, bitRate);
        FakePlayerProcess process;
        // The fake adds these entries to its metadata, next to those of the song.
        QVERIFY(process.start(with(playingSong(), QStringLiteral("extra"), extra)));
        MediaPlayer media;
        const auto report = reportOf(media, Action::Show);
        QCOMPARE(report.sampleRate(), sampleRate);
        QCOMPARE(report.bitRate(), bitRate);
    }

    void times_data() {
        QTest::addColumn<double>("position");   // microseconds
        QTest::addColumn<QJsonValue>("length"); // microseconds
        QTest::addColumn<QString>("elapsed");
        QTest::addColumn<qint64>("elapsedHours");
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<qint64>("remainingHours");
        // 200 - 61 leaves 139 s, which is 02:19.
        QTest::newRow("61 s of 200 s")
            << 61e6 << QJsonValue(200e6) << "01:01" << qint64(0) << "02:19" << qint64(0);
        // The text holds minutes and seconds, the hours come separately: 3725 s is 1 h and 02:05.
        // What remains is 3575 s, so 59:35 and no hour.
        QTest::newRow("over an hour")
            << 3725e6 << QJsonValue(7300e6) << "02:05" << qint64(1) << "59:35" << qint64(0);
        // 7322 s is 2 h, 2 min and 2 s.
        QTest::newRow("two hours left")
            << 0.0 << QJsonValue(7322e6) << "00:00" << qint64(0) << "02:02" << qint64(2);
        // Halves go to the even second: 1.5 becomes 2 here and 2.5 becomes 2 below. The remaining
        // time uses the rounded position, so both rows leave 10 - 2 = 8.
        QTest::newRow("half a second up to even")
            << 1.5e6 << QJsonValue(10e6) << "00:02" << qint64(0) << "00:08" << qint64(0);
        QTest::newRow("half a second down to even")
            << 2.5e6 << QJsonValue(10e6) << "00:02" << qint64(0) << "00:08" << qint64(0);
        // The length is cut to whole seconds and not rounded like the position: 9.9 s counts as 9.
        QTest::newRow("length in part of a second")
            << 0.0 << QJsonValue(9.9e6) << "00:00" << qint64(0) << "00:09" << qint64(0);
        // With no length the remaining time stays at zero instead of going to -75.
        QTest::newRow("a stream without length")
            << 75e6 << QJsonValue(QJsonValue::Undefined) << "01:15" << qint64(0) << "00:00" << qint64(0);
    }
    void times() {
        QFETCH(double, position);
        QFETCH(QJsonValue, length);
        QFETCH(QString, elapsed);
        QFETCH(qint64, elapsedHours);
        QFETCH(QString, remaining);
        QFETCH(qint64, remainingHours);
        QJsonObject config = with(playingSong(), QStringLiteral("position"), position);
        // A row with an undefined length takes the key out of the song here.
        config = with(config, QStringLiteral("length"), length);
        FakePlayerProcess process;
        QVERIFY(process.start(config));
        MediaPlayer media;
        const auto report = reportOf(media, Action::Show);
        // The player gives microseconds and the report milliseconds: 61e6 becomes 61000.
        QCOMPARE(report.playPosition(), qint64(position / 1000));
        // Starts at a value no row expects, so a call that left the hours unset would show.
        qint64 hours = -1;
        QCOMPARE(report.timeText(MediaPlayer::TimeMode::Elapsed, &hours), elapsed);
        QCOMPARE(hours, elapsedHours);
        QCOMPARE(report.timeText(MediaPlayer::TimeMode::Remaining, &hours), remaining);
        QCOMPARE(hours, remainingHours);
    }

    void captionAndTitle_data() {
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        const QJsonObject song = playingSong();
        // The caption has the form of a Winamp window title: number, artists joined by commas,
        // title and suffix. The song title is the part between number and suffix.
        QTest::newRow("artists and title") << song << "3. A, B - Song - Winamp"
                                           << "A, B - Song";
        // Without an artist the dash that would follow it goes too.
        QTest::newRow("no artist") << with(song, QStringLiteral("artists"), QJsonValue::Undefined)
                                   << "3. Song - Winamp"
                                   << "Song";
        // A list holding one empty name counts as no artist, so the caption does not begin with a
        // stray dash.
        QTest::newRow("empty artist")
            << with(song, QStringLiteral("artists"), QJsonArray{QString()}) << "3. Song - Winamp"
            << "Song";
        // The caption falls back to number 1 here, although playlistPosition gives 0 for such a
        // player.
        QTest::newRow("no track list")
            << with(song, QStringLiteral("trackList"), false) << "1. A, B - Song - Winamp"
            << "A, B - Song";
        // The list has to be long enough to hold tracks 12 and 112, as a current track outside it
        // has no position.
        QJsonObject twelfth = with(song, QStringLiteral("tracks"), 150);
        QTest::newRow("twelfth") << with(twelfth, QStringLiteral("current"), 12) << "12. A, B - Song - Winamp"
                                 << "A, B - Song";
        QTest::newRow("hundred and twelfth")
            << with(twelfth, QStringLiteral("current"), 112) << "112. A, B - Song - Winamp"
            << "A, B - Song";
        // The dot after the number is the one that counts; those in the names must not move the
        // start of the title.
        QTest::newRow("dots in names") << with(with(song, QStringLiteral("artists"), QJsonArray{"Mr. X"}),
                                               QStringLiteral("title"), "v1.2")
                                       << "3. Mr. X - v1.2 - Winamp"
                                       << "Mr. X - v1.2";
        // With neither artist nor title both texts are empty, and no bare number or suffix is left
        // over.
        QTest::newRow("no song") << with(with(song, QStringLiteral("artists"), QJsonValue::Undefined),
                                         QStringLiteral("title"), QJsonValue::Undefined)
                                 << QString() << QString();
    }
    void captionAndTitle() {
        QFETCH(QJsonObject, config);
        QFETCH(QString, caption);
        QFETCH(QString, title);
        FakePlayerProcess process;
        QVERIFY(process.start(config));
        MediaPlayer media;
        const auto report = reportOf(media, Action::Show);
        QCOMPARE(report.caption(), caption);
        QCOMPARE(report.songTitle(), title);
    }

    // These captions are parsed as plain text, so they can have shapes that the reports above do
    // not produce.
    void titleFromCaption_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        QTest::newRow("one digit") << "1. Title - Winamp"
                                   << "Title";
        QTest::newRow("two digits") << "12. Title - Winamp"
                                    << "Title";
        QTest::newRow("three digits") << "123. Title - Winamp"
                                      << "Title";
        // Whatever follows the suffix is ignored.
        QTest::newRow("more behind") << "4. Title - Winamp [Paused]"
                                     << "Title";
        // Two spaces stand before the dash: one belongs to the separator and the other is dropped.
        QTest::newRow("one trailing space dropped") << "5. Title  - Winamp"
                                                    << "Title";
        // With three spaces, one is left at the end of the title.
        QTest::newRow("only one dropped") << "5. Title   - Winamp"
                                          << "Title ";
        // With no dot to start from, the title begins at the second character and loses its T.
        QTest::newRow("no dot starts at the second") << "Title - Winamp"
                                                     << "itle";
        QTest::newRow("no title") << "1.  - Winamp" << QString();
        // The title would start at index 3, after the dot and a space, but the suffix with its
        // space already starts at 2. The result is empty and not a negative length.
        QTest::newRow("ends before it starts") << "1. - Winamp" << QString();
        // The name alone is not enough: without the dash before it there is no title to take.
        QTest::newRow("no Winamp") << "Winamp 5.666" << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void titleFromCaption() {
        QFETCH(QString, caption);
        QFETCH(QString, title);
        QCOMPARE(MediaPlayer::titleFromCaption(caption), title);
    }

    void minutesAndSeconds_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("hours");
        QTest::newRow("none") << qint64(0) << "00:00" << qint64(0);
        QTest::newRow("61") << qint64(61) << "01:01" << qint64(0);
        QTest::newRow("just under an hour") << qint64(3599) << "59:59" << qint64(0);
        QTest::newRow("an hour") << qint64(3600) << "00:00" << qint64(1);
        // 90061 is 25 * 3600 + 61. The hours are not wrapped at a day.
        QTest::newRow("25 hours and a bit") << qint64(90061) << "01:01" << qint64(25);
        // Negative times count as zero, in the text and in the hours.
        QTest::newRow("negative") << qint64(-5) << "00:00" << qint64(0);
    }
    void minutesAndSeconds() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QFETCH(qint64, hours);
        qint64 given = -1;
        QCOMPARE(MediaPlayer::minutesAndSeconds(seconds, &given), text);
        QCOMPARE(given, hours);
        // The hours pointer may be left out. The text is then the same, so an hour reads "00:00"
        // like zero does.
        QCOMPARE(MediaPlayer::minutesAndSeconds(seconds), text);
    }

    void roundedSeconds_data() {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("0") << qint64(0) << qint64(0);
        QTest::newRow("499") << qint64(499) << qint64(0);
        // An exact half goes to the even neighbour: 500 down to 0, 1500 up to 2 and 2500 down to
        // 2. One millisecond more, as in 501, rounds up as usual.
        QTest::newRow("500") << qint64(500) << qint64(0);
        QTest::newRow("501") << qint64(501) << qint64(1);
        QTest::newRow("1500") << qint64(1500) << qint64(2);
        QTest::newRow("2500") << qint64(2500) << qint64(2);
        QTest::newRow("61499") << qint64(61499) << qint64(61);
    }
    void roundedSeconds() {
        QFETCH(qint64, milliseconds);
        QFETCH(qint64, seconds);
        QCOMPARE(MediaPlayer::roundedSeconds(milliseconds), seconds);
    }

    // What the questions to a player that does not answer cost is measured by bench_MediaPlayer.
    void aPlayerThatDoesNotAnswerCountsAsNone() {
        FakePlayerProcess frozen;
        // With tellsGets the fake also lists the property reads it receives, not just the
        // commands. The check at the end needs them.
        QVERIFY(frozen.start(with(player(QStringLiteral("frozen"), QStringLiteral("Playing")),
                                  QStringLiteral("tellsGets"), true)));
        // Frozen after it has started, so its name is on the bus but nothing sent to it gets an
        // answer.
        frozen.freeze();
        MediaPlayer media;
        QCOMPARE(reportOf(media, Action::Find).outcome, Outcome::NoPlayer);
        // Passed over for a while, so the operations after it do not wait on it again.
        QCOMPARE(reportOf(media, Action::Show).outcome, Outcome::NoPlayer);
        QCOMPARE(reportOf(media, Action::Next).outcome, Outcome::NoPlayer);
        // Thawed, it handles what was sent to it meanwhile: one question at most (none when the bus itself
        // was too slow to list the players in time), and the test's own. The bus may hand the two over in
        // either order, as they come from two connections.
        frozen.thaw();
        // This asks the player for its Identity, which is the test's own entry in the list below.
        QVERIFY(frozen.answers());
        QStringList calls = frozen.calls();
        calls.sort();
        // Three operations left one PlaybackStatus question at most, so the later two did not ask
        // again.
        QVERIFY2(calls == QStringList{"Get Identity"} ||
                     calls == (QStringList{"Get Identity", "Get PlaybackStatus"}),
                 qPrintable(calls.join(QStringLiteral(", "))));
    }

    void aPlayerThatDoesNotAnswerLeavesTheOthers() {
        FakePlayerProcess frozen;
        // By name and by status this player would be the one chosen, so finding the other shows
        // that the search goes on past it.
        QVERIFY(frozen.start(player(QStringLiteral("a-frozen"), QStringLiteral("Playing"))));
        FakePlayerProcess song;
        QVERIFY(song.start(playingSong()));
        frozen.freeze();
        MediaPlayer media;
        const auto report = reportOf(media, Action::Show);
        QCOMPARE(report.player, Prefix + QStringLiteral("song"));
        QCOMPARE(report.songTitle(), QStringLiteral("A, B - Song"));
        QCOMPARE(report.timeText(MediaPlayer::TimeMode::Remaining), QStringLiteral("02:19"));
    }

    void aPlayerThatStopsAnsweringOnceFoundIsSilent_data() {
        // Silent differs from NoPlayer: the player answered the search and then failed to answer a
        // later request. The rows stop it at different stages, and the texts are those that
        // calls() lists.
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("unanswered");
        QTest::newRow("show, the position") << Action::Show << "Get Position";
        QTest::newRow("next, the command") << Action::Next << "Next";
        // The skip itself is answered here, but the report still needs the new track's data, so
        // the outcome is Silent all the same.
        QTest::newRow("next, a question after it") << Action::Next << "Get Metadata";
        // Going to the last track needs its id, so the operation can already stall before any
        // command is sent.
        QTest::newRow("last, the track list") << Action::Last << "Get Tracks";
        QTest::newRow("close, whether it may") << Action::Close << "Get CanQuit";
        QTest::newRow("close, the command") << Action::Close << "Quit";
    }
    void aPlayerThatStopsAnsweringOnceFoundIsSilent() {
        QFETCH(Action, action);
        QFETCH(QString, unanswered);
        FakePlayerProcess song;
        // The fake keeps quiet on the one named request and answers the rest, so the search still
        // finds it.
        QVERIFY(song.start(with(with(playingSong(), QStringLiteral("ignores"), QJsonArray{unanswered}),
                                QStringLiteral("tellsGets"), true)));
        MediaPlayer media;
        QCOMPARE(reportOf(media, action).outcome, Outcome::Silent);
        QVERIFY(song.answers());
        // Shows that the request did arrive, and that the silence came from the player and not
        // from a question never put.
        QVERIFY(song.calls().contains(unanswered));
        // Passed over for a while: the next operation puts no question to it.
        const qsizetype asked = song.calls().size();
        QCOMPARE(reportOf(media, Action::Find).outcome, Outcome::NoPlayer);
        QVERIFY(song.answers());
        // The single new entry is the Identity question of the check just above; Find added none.
        QCOMPARE(song.calls().mid(asked), QStringList{"Get Identity"});
    }
};

// Starts the tests with a core application and no GUI, which gives them the event loop that the
// reports and waits depend on.
QTEST_GUILESS_MAIN(TestMediaPlayer)
#include "tst_MediaPlayer.moc"
