// A stand-in for the desktop's notification service, run by tests on their private session bus. It owns
// org.freedesktop.Notifications and prints one line of JSON per call it gets on standard output:
//   {"call":"GetCapabilities"}
//   {"call":"GetServerInformation"}
//   {"call":"Notify","app":...,"replaces":...,"icon":...,"summary":...,"body":...,"actions":[...],
//    "hints":{...},"timeout":...}
// It prints "ready" once it owns the name.
//   --markup  says "body-markup" among its capabilities
//   --mute    never answers a Notify call
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QVariantMap>

#include <cstdio>

namespace {
// Flushes after each line because stdout is block-buffered when it is a pipe: without the flush, a
// test reading it would wait for lines still held in this process.
void print(const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
} // namespace

// QtDBus matches calls to the public slots by name and parameter types, so renaming a slot or
// changing a type changes what callers on the bus can reach. QDBusContext is the base that gives
// Notify its setDelayedReply().
class FakeNotificationService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    FakeNotificationService(bool markup, bool mute)
        : m_markup(markup)
        , m_mute(mute) {}

public slots:
    QStringList GetCapabilities() {
        print(R"({"call":"GetCapabilities"})");
        QStringList capabilities{QStringLiteral("body")};
        if (m_markup)
            capabilities << QStringLiteral("body-markup");
        return capabilities;
    }

    // A slot with several results returns the first and hands out the rest through non-const
    // references, so the reply carries name, vendor, version and specification version in that
    // order.
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        print(R"({"call":"GetServerInformation"})");
        vendor = QStringLiteral("test");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("FakeNotificationService");
    }

    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout) {
        QJsonObject call{{QStringLiteral("call"), QStringLiteral("Notify")},
                         {QStringLiteral("app"), app},
                         {QStringLiteral("replaces"), qint64(replaces)},
                         {QStringLiteral("icon"), icon},
                         {QStringLiteral("summary"), summary},
                         {QStringLiteral("body"), body},
                         {QStringLiteral("actions"), QJsonArray::fromStringList(actions)},
                         {QStringLiteral("hints"), QJsonObject::fromVariantMap(hints)},
                         {QStringLiteral("timeout"), timeout}};
        // Compact JSON puts no line breaks between values and escapes those inside strings, so a
        // body of two lines still prints as one line. QJsonObject sorts its keys, so actions comes
        // first in the output and call fourth.
        print(QJsonDocument(call).toJson(QJsonDocument::Compact));
        // A delayed reply keeps QtDBus from sending the return value: the id below is still
        // counted, but the caller waits until its own time limit.
        if (m_mute)
            setDelayedReply(true); // and never answered
        // Ids start at 1, as 0 is no valid notification id. The replaces argument is only printed:
        // a call that replaces notification 1 still gets a new id.
        return ++m_lastId;
    }

private:
    bool m_markup;
    bool m_mute;
    uint m_lastId = 0;
};

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    FakeNotificationService service(arguments.contains(QStringLiteral("--markup")),
                                    arguments.contains(QStringLiteral("--mute")));
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object goes up before the name, so that whoever sees the name owned finds the object
    // behind it. registerService() fails when another process holds the name, and the program then
    // exits with 1 without printing ready.
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "FakeNotificationService: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    print("ready");
    return app.exec();
}

#include "FakeNotificationService.moc"
