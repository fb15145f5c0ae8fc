/*
 * Runs a private PvPGN chat and realm server for a test by calling the pvpgn.sh script through
 * bash. start() makes a temporary folder, picks two loopback addresses and hands both to the
 * script; restartChatServer() replaces only the chat server inside the running instance; stop(),
 * also called by the destructor, ends it. m_started records whether there is something to stop.
 * Steps that run the script or a shell block until it ends or its time limit passes, and leave the
 * reason for a failure in m_failure.
 */
#include "interop/PvpgnInstance.h"

#include "net/ServerAddress.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>

const QString PvpgnInstance::RealmName = QStringLiteral("USEast");

namespace {

QString environment(const char* name) {
    return qEnvironmentVariable(name).trimmed();
}

// Whether nothing listens on the servers' port of the address, by listening there for a moment.
bool isFree(const QString& address) {
    // The probe stops listening when it goes out of scope, which leaves the port free again for
    // the server.
    QTcpServer probe;
    return probe.listen(QHostAddress(address), ServerAddress::DefaultPort);
}

} // namespace

// Returns an empty text when the build can be used, otherwise a message that says what to do. Both
// servers must be there, as an instance consists of the two.
QString PvpgnInstance::missingBuild() {
    const QString prefix = environment("PVPGN_PREFIX");
    if (prefix.isEmpty())
        return QStringLiteral("interop: PVPGN_PREFIX is not set; build PvPGN with "
                              "../shared/peers/pvpgn/pvpgn.sh build DIR and set it to DIR");
    if (!QFileInfo(prefix + QStringLiteral("/sbin/bnetd")).isExecutable() ||
        !QFileInfo(prefix + QStringLiteral("/sbin/d2cs")).isExecutable())
        return QStringLiteral("interop: PVPGN_PREFIX (%1) holds no PvPGN build; build it with "
                              "../shared/peers/pvpgn/pvpgn.sh build %1")
            .arg(prefix);
    return QString();
}

QString PvpgnInstance::script() {
    const QString named = environment("PVPGN_SCRIPT");
    if (!named.isEmpty())
        return QFileInfo(named).absoluteFilePath();
    return QDir::cleanPath(QStringLiteral(KESTREL_SOURCE_DIR "/../shared/peers/pvpgn/pvpgn.sh"));
}

PvpgnInstance::PvpgnInstance() = default;

PvpgnInstance::~PvpgnInstance() {
    stop();
}

bool PvpgnInstance::chooseAddresses() {
    // 127.160.0.0 to 127.239.255.255: clear of 127.0.0.x, where the machine's own services and a
    // developer's instances usually listen. The realm takes the address after the chat server's.
    QRandomGenerator* random = QRandomGenerator::global();
    for (int attempt = 0; attempt < 50; ++attempt) {
        const QString base =
            QStringLiteral("127.%1.%2.").arg(random->bounded(160, 240)).arg(random->bounded(256));
        // bounded() leaves out its upper end, so this is an even number from 2 to 252 and the
        // realm gets the odd one after it, up to 253. Two pairs are thus either the same or have
        // no address in common, and 0 and 255 do not occur.
        const int last = 2 * random->bounded(1, 127);
        const QString chat = base + QString::number(last);
        const QString realm = base + QString::number(last + 1);
        if (isFree(chat) && isFree(realm)) {
            m_chatAddress = chat;
            m_realmAddress = realm;
            return true;
        }
    }
    m_failure = QStringLiteral("no free pair of loopback addresses was found");
    return false;
}

// The first argument is the script's command and is named in the messages, so the list must not be
// empty. The script is passed to bash as a file and needs no execute permission.
bool PvpgnInstance::run(const QStringList& arguments, int timeoutMs) {
    const QString path = script();
    if (!QFileInfo(path).isFile()) {
        m_failure = QStringLiteral("pvpgn.sh was not found at %1: set PVPGN_SCRIPT to it").arg(path);
        return false;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("bash"), QStringList{path} + arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Waits for the killed process to be gone, so that its last output can be read for the
        // message.
        process.waitForFinished();
        m_failure = QStringLiteral("pvpgn.sh %1 did not finish: %2")
                        .arg(arguments.first(), QString::fromUtf8(process.readAll()));
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_failure = QStringLiteral("pvpgn.sh %1 failed: %2")
                        .arg(arguments.first(), QString::fromUtf8(process.readAll()).trimmed());
        return false;
    }
    return true;
}

bool PvpgnInstance::start(const QStringList& accounts) {
    // The old instance has to stop before m_folder is replaced below: stopping needs its path, and
    // replacing the object deletes the folder.
    if (m_started)
        stop();
    m_failure.clear();
    const QString root = QStringLiteral(KESTREL_INTEROP_INSTANCES);
    QDir().mkpath(root);
    m_folder = std::make_unique<QTemporaryDir>(root + QStringLiteral("/pvpgn-XXXXXX"));
    if (!m_folder->isValid()) {
        m_failure = QStringLiteral("no instance folder in %1: %2").arg(root, m_folder->errorString());
        return false;
    }
    if (!chooseAddresses())
        return false;
    // From here on stop() has something to stop, even when the start fails half-way.
    m_started = true;
    // The script returns once the realm has linked, which takes a few seconds.
    return run(QStringList{QStringLiteral("start"), environment("PVPGN_PREFIX"), m_folder->path(),
                           m_chatAddress, m_realmAddress} +
                   accounts,
               120000);
}

void PvpgnInstance::stop() {
    if (!m_started)
        return;
    // Cleared before the script runs, so that a later stop(), such as the destructor's, does not
    // try again even if this one fails.
    m_started = false;
    // run() may write its own message over m_failure. The earlier one is put back, so the reason a
    // start failed outlives the clean-up.
    const QString failure = m_failure;
    run(QStringList{QStringLiteral("stop"), m_folder->path()}, 60000);
    m_failure = failure;
}

bool PvpgnInstance::runShell(const QString& commands, const QStringList& arguments, int timeoutMs) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The bash after the commands becomes $0, so the first entry of arguments is $1 in them.
    process.start(QStringLiteral("bash"),
                  QStringList{QStringLiteral("-c"), commands, QStringLiteral("bash")} + arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        m_failure = QStringLiteral("the chat server's restart failed: %1")
                        .arg(QString::fromUtf8(process.readAll()).trimmed());
        return false;
    }
    return true;
}

bool PvpgnInstance::restartChatServer() {
    if (!m_started)
        return false;
    // The chat server is started the way the helper script starts it, under the pid file it keeps, so
    // that stop() ends the new one too.
    const QString restart = QStringLiteral(R"(
        inst=$1 prefix=$2 address=$3 port=$4
        pid=$(cat "$inst/bnetd.pid")
        kill "$pid"
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        ! kill -0 "$pid" 2>/dev/null || { echo "bnetd $pid did not stop"; exit 1; }
        ("$prefix/sbin/bnetd" -f -c "$inst/etc/bnetd.conf" </dev/null >>"$inst/bnetd.out" 2>&1 &
         echo $! >"$inst/bnetd.pid")
        for _ in $(seq 100); do
            timeout 1 bash -c "exec 3<>/dev/tcp/$address/$port" 2>/dev/null && exit 0
            sleep 0.1
        done
        echo "bnetd did not answer after its restart"; exit 1)");
    // The order has to match inst, prefix, address and port in the script. It waits up to about 10
    // seconds (100 times 0.1) for the old server to end, since the new one needs its port, and
    // then tries to connect until the new one accepts, so true means that the chat server can be
    // reached.
    return runShell(restart,
                    {m_folder->path(), environment("PVPGN_PREFIX"), m_chatAddress,
                     QString::number(ServerAddress::DefaultPort)},
                    60000);
}

QString PvpgnInstance::chatLogTail(int lines) const {
    // No folder exists before the first start(). After stop() the folder is still there, so the
    // log can be read until the next start.
    if (!m_folder)
        return QString();
    const QStringList all =
        readText(m_folder->filePath(QStringLiteral("var/bnetd.log"))).split(QLatin1Char('\n'));
    // Of 30 entries, the last 10 start at index 20; when fewer exist than asked for, the start is
    // held at 0 and the whole log is returned. A log that ends in a line break has an empty last
    // entry, which counts as one.
    return all.mid(qMax(0, all.size() - lines)).join(QLatin1Char('\n'));
}
