#include "commands/MediaPlayer.h"
#include "support/FakePlayerProcess.h"

#include <QJsonArray>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

const QString Prefix = QStringLiteral("org.mpris.MediaPlayer2.");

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
    config.insert(QStringLiteral("length"), 200e6);
    config.insert(QStringLiteral("position"), 61e6);
    return config;
}

QJsonObject with(QJsonObject config, const QString& key, const QJsonValue& value) {
    if (value.isUndefined())
        config.remove(key);
    else
        config.insert(key, value);
    return config;
}

} // namespace

class TestMediaPlayer : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(QDBusConnection::sessionBus().isConnected()); }

    void findsThePlayingPlayerElseTheFirst_data() {
        QTest::addColumn<QList<QJsonObject>>("players");
        QTest::addColumn<QString>("found");
        QTest::newRow("none") << QList<QJsonObject>() << QString();
        QTest::newRow("one, stopped")
            << QList<QJsonObject>{player(QStringLiteral("solo"))} << Prefix + QStringLiteral("solo");
        QTest::newRow("several, one playing")
            << QList<QJsonObject>{player(QStringLiteral("alpha"), QStringLiteral("Paused")),
                                  player(QStringLiteral("gamma")),
                                  player(QStringLiteral("beta"), QStringLiteral("Playing"))}
            << Prefix + QStringLiteral("beta");
        QTest::newRow("several, none playing")
            << QList<QJsonObject>{player(QStringLiteral("gamma")),
                                  player(QStringLiteral("alpha"), QStringLiteral("Paused")),
                                  player(QStringLiteral("beta"))}
            << Prefix + QStringLiteral("alpha");
    }
    void findsThePlayingPlayerElseTheFirst() {
        QFETCH(QList<QJsonObject>, players);
        QFETCH(QString, found);
        std::vector<std::unique_ptr<FakePlayerProcess>> processes;
        for (const QJsonObject& config : players) {
            processes.push_back(std::make_unique<FakePlayerProcess>());
            QVERIFY(processes.back()->start(config));
        }
        MediaPlayer media;
        QCOMPARE(media.find(), found);
        QCOMPARE(media.isRunning(), !found.isEmpty());
    }

    void withoutAPlayerNothingHappensAndEveryAnswerIsZero() {
        MediaPlayer media;
        media.previous();
        media.play();
        media.pause();
        media.stop();
        media.next();
        media.first();
        media.last();
        media.close();
        QCOMPARE(media.version(), 0);
        QCOMPARE(media.playlistLength(), 0);
        QCOMPARE(media.playlistPosition(), 0);
        QCOMPARE(media.sampleRate(), 0);
        QCOMPARE(media.bitRate(), 0);
        QCOMPARE(media.playPosition(), qint64(0));
        QCOMPARE(media.songLength(), qint64(0));
        QCOMPARE(media.caption(), QString());
        QCOMPARE(media.songTitle(), QString());
        QCOMPARE(media.timeText(MediaPlayer::TimeMode::Elapsed), QStringLiteral("00:00"));
    }

    void commandsReachThePlayer_data() {
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("position"); // playlist position afterwards
        const QJsonObject song = playingSong();
        const QJsonObject noList = with(song, QStringLiteral("trackList"), false);
        QTest::newRow("previous") << song << "previous" << QStringList{"Previous"} << 2;
        QTest::newRow("play") << song << "play" << QStringList{"Play"} << 3;
        QTest::newRow("pause") << song << "pause" << QStringList{"PlayPause"} << 3;
        QTest::newRow("stop") << song << "stop" << QStringList{"Stop"} << 3;
        QTest::newRow("next") << song << "next" << QStringList{"Next"} << 4;
        QTest::newRow("first") << song << "first" << QStringList{"GoTo /org/kestrel/Track/1"} << 1;
        QTest::newRow("last") << song << "last" << QStringList{"GoTo /org/kestrel/Track/5"} << 5;
        QTest::newRow("first, no track list") << noList << "first" << QStringList() << 0;
        QTest::newRow("last, no track list") << noList << "last" << QStringList() << 0;
        QTest::newRow("close") << song << "close" << QStringList{"Quit"} << -1;
        QTest::newRow("close, not allowed")
            << with(song, QStringLiteral("canQuit"), false) << "close" << QStringList() << 3;
    }
    void commandsReachThePlayer() {
        QFETCH(QJsonObject, config);
        QFETCH(QString, command);
        QFETCH(QStringList, calls);
        QFETCH(int, position);
        FakePlayerProcess process;
        QVERIFY(process.start(config));
        MediaPlayer media;
        const QHash<QString, void (MediaPlayer::*)()> commands{
            {"previous", &MediaPlayer::previous}, {"play", &MediaPlayer::play},
            {"pause", &MediaPlayer::pause},       {"stop", &MediaPlayer::stop},
            {"next", &MediaPlayer::next},         {"first", &MediaPlayer::first},
            {"last", &MediaPlayer::last},         {"close", &MediaPlayer::close},
        };
        (media.*commands.value(command))();
        QTRY_COMPARE(process.calls(), calls);
        if (position < 0) {
            QVERIFY(process.waitForEnd(5000));
            QVERIFY(!media.isRunning());
        } else {
            QCOMPARE(media.playlistPosition(), position);
        }
    }

    void pauseTogglesTheFoundPlayer() {
        FakePlayerProcess process;
        QVERIFY(process.start(player(QStringLiteral("p"), QStringLiteral("Paused"))));
        FakePlayerProcess other;
        QVERIFY(other.start(player(QStringLiteral("o"))));
        MediaPlayer media;
        QCOMPARE(media.find(), Prefix + QStringLiteral("o"));
        media.pause();
        // The first by name was told, and it is the playing one now.
        QCOMPARE(other.calls(), QStringList{"PlayPause"});
        QCOMPARE(media.find(), Prefix + QStringLiteral("o"));
    }

    void playlistLengthAndPosition_data() {
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("position");
        QTest::newRow("third of five") << playingSong() << 5 << 3;
        QTest::newRow("no track list") << with(playingSong(), QStringLiteral("trackList"), false) << 0 << 0;
        QTest::newRow("empty list") << with(playingSong(), QStringLiteral("tracks"), 0) << 0 << 0;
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
        QCOMPARE(media.playlistLength(), length);
        QCOMPARE(media.playlistPosition(), position);
        QCOMPARE(media.version(), 0);
    }

    void ratesFromTheMetadata_data() {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<int>("bitRate");
        QTest::newRow("none") << QJsonObject() << 0 << 0;
        QTest::newRow("hertz and bits per second")
            << QJsonObject{{"xesam:audioSampleRate", 44100}, {"xesam:audioBitrate", 192000}} << 44 << 192;
        QTest::newRow("kilohertz and kilobits")
            << QJsonObject{{"player:sampleRate", 48}, {"player:bitrate", 320}} << 48 << 320;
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
        QVERIFY(process.start(with(playingSong(), QStringLiteral("extra"), extra)));
        MediaPlayer media;
        QCOMPARE(media.sampleRate(), sampleRate);
        QCOMPARE(media.bitRate(), bitRate);
    }

    void times_data() {
        QTest::addColumn<double>("position");   // microseconds
        QTest::addColumn<QJsonValue>("length"); // microseconds
        QTest::addColumn<QString>("elapsed");
        QTest::addColumn<qint64>("elapsedHours");
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<qint64>("remainingHours");
        QTest::newRow("61 s of 200 s")
            << 61e6 << QJsonValue(200e6) << "01:01" << qint64(0) << "02:19" << qint64(0);
        QTest::newRow("over an hour")
            << 3725e6 << QJsonValue(7300e6) << "02:05" << qint64(1) << "59:35" << qint64(0);
        QTest::newRow("two hours left")
            << 0.0 << QJsonValue(7322e6) << "00:00" << qint64(0) << "02:02" << qint64(2);
        QTest::newRow("half a second up to even")
            << 1.5e6 << QJsonValue(10e6) << "00:02" << qint64(0) << "00:08" << qint64(0);
        QTest::newRow("half a second down to even")
            << 2.5e6 << QJsonValue(10e6) << "00:02" << qint64(0) << "00:08" << qint64(0);
        QTest::newRow("length in part of a second")
            << 0.0 << QJsonValue(9.9e6) << "00:00" << qint64(0) << "00:09" << qint64(0);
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
        config = with(config, QStringLiteral("length"), length);
        FakePlayerProcess process;
        QVERIFY(process.start(config));
        MediaPlayer media;
        QCOMPARE(media.playPosition(), qint64(position / 1000));
        qint64 hours = -1;
        QCOMPARE(media.timeText(MediaPlayer::TimeMode::Elapsed, &hours), elapsed);
        QCOMPARE(hours, elapsedHours);
        QCOMPARE(media.timeText(MediaPlayer::TimeMode::Remaining, &hours), remaining);
        QCOMPARE(hours, remainingHours);
    }

    void captionAndTitle_data() {
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        const QJsonObject song = playingSong();
        QTest::newRow("artists and title") << song << "3. A, B - Song - Winamp"
                                           << "A, B - Song";
        QTest::newRow("no artist") << with(song, QStringLiteral("artists"), QJsonValue::Undefined)
                                   << "3. Song - Winamp"
                                   << "Song";
        QTest::newRow("empty artist")
            << with(song, QStringLiteral("artists"), QJsonArray{QString()}) << "3. Song - Winamp"
            << "Song";
        QTest::newRow("no track list")
            << with(song, QStringLiteral("trackList"), false) << "1. A, B - Song - Winamp"
            << "A, B - Song";
        QJsonObject twelfth = with(song, QStringLiteral("tracks"), 150);
        QTest::newRow("twelfth") << with(twelfth, QStringLiteral("current"), 12) << "12. A, B - Song - Winamp"
                                 << "A, B - Song";
        QTest::newRow("hundred and twelfth")
            << with(twelfth, QStringLiteral("current"), 112) << "112. A, B - Song - Winamp"
            << "A, B - Song";
        QTest::newRow("dots in names") << with(with(song, QStringLiteral("artists"), QJsonArray{"Mr. X"}),
                                               QStringLiteral("title"), "v1.2")
                                       << "3. Mr. X - v1.2 - Winamp"
                                       << "Mr. X - v1.2";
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
        QCOMPARE(media.caption(), caption);
        QCOMPARE(media.songTitle(), title);
    }

    void titleFromCaption_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        QTest::newRow("one digit") << "1. Title - Winamp"
                                   << "Title";
        QTest::newRow("two digits") << "12. Title - Winamp"
                                    << "Title";
        QTest::newRow("three digits") << "123. Title - Winamp"
                                      << "Title";
        QTest::newRow("more behind") << "4. Title - Winamp [Paused]"
                                     << "Title";
        QTest::newRow("one trailing space dropped") << "5. Title  - Winamp"
                                                    << "Title";
        QTest::newRow("only one dropped") << "5. Title   - Winamp"
                                          << "Title ";
        QTest::newRow("no dot starts at the second") << "Title - Winamp"
                                                     << "itle";
        QTest::newRow("no title") << "1.  - Winamp" << QString();
        QTest::newRow("ends before it starts") << "1. - Winamp" << QString();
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
        QTest::newRow("25 hours and a bit") << qint64(90061) << "01:01" << qint64(25);
        QTest::newRow("negative") << qint64(-5) << "00:00" << qint64(0);
    }
    void minutesAndSeconds() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QFETCH(qint64, hours);
        qint64 given = -1;
        QCOMPARE(MediaPlayer::minutesAndSeconds(seconds, &given), text);
        QCOMPARE(given, hours);
        QCOMPARE(MediaPlayer::minutesAndSeconds(seconds), text);
    }

    void roundedSeconds_data() {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("0") << qint64(0) << qint64(0);
        QTest::newRow("499") << qint64(499) << qint64(0);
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
        QVERIFY(frozen.start(with(player(QStringLiteral("frozen"), QStringLiteral("Playing")),
                                  QStringLiteral("tellsGets"), true)));
        frozen.freeze();
        MediaPlayer media;
        QCOMPARE(media.find(), QString());
        // Passed over for a while, so a command of several questions waits only once.
        QCOMPARE(media.songTitle(), QString());
        QCOMPARE(media.playlistLength(), 0);
        // Thawed, it handles what was sent to it meanwhile: one question at most (none when the bus itself
        // was too slow to list the players in time), then the test's own.
        frozen.thaw();
        QVERIFY(frozen.answers());
        const QStringList calls = frozen.calls();
        QVERIFY2(calls == QStringList{"Get Identity"} ||
                     calls == (QStringList{"Get PlaybackStatus", "Get Identity"}),
                 qPrintable(calls.join(QStringLiteral(", "))));
    }

    void aPlayerThatDoesNotAnswerLeavesTheOthers() {
        FakePlayerProcess frozen;
        QVERIFY(frozen.start(player(QStringLiteral("a-frozen"), QStringLiteral("Playing"))));
        FakePlayerProcess song;
        QVERIFY(song.start(playingSong()));
        frozen.freeze();
        MediaPlayer media;
        QCOMPARE(media.find(), Prefix + QStringLiteral("song"));
        QCOMPARE(media.songTitle(), QStringLiteral("A, B - Song"));
        QCOMPARE(media.timeText(MediaPlayer::TimeMode::Remaining), QStringLiteral("02:19"));
    }

    void aPlayerFrozenAfterBeingFoundStopsAQuestionAtTheTimeout() {
        FakePlayerProcess song;
        QVERIFY(song.start(with(playingSong(), QStringLiteral("tellsGets"), true)));
        MediaPlayer media(QDBusConnection::sessionBus(), 200);
        QCOMPARE(media.playlistLength(), 5);
        const qsizetype asked = song.calls().size();
        song.freeze();
        QCOMPARE(media.playlistLength(), 0);
        QCOMPARE(media.playPosition(), qint64(0));
        // The first question went unanswered; the second was not put to it.
        song.thaw();
        QVERIFY(song.answers());
        QCOMPARE(song.calls().mid(asked), (QStringList{"Get PlaybackStatus", "Get Identity"}));
    }
};

QTEST_GUILESS_MAIN(TestMediaPlayer)
#include "tst_MediaPlayer.moc"
