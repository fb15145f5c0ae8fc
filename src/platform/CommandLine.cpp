/*
 * Turns the program's arguments into an Outcome: whether to exit, with which status, which texts
 * to print and which settings were given. Parsing and help text both work from the option set that
 * Parser builds, so the two cannot drift apart. parse itself prints nothing and ends nothing; the
 * texts reach the terminal when print is called on the Outcome.
 */
#include "platform/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <cstdio>

namespace {

// Options that Qt's application objects take themselves: those with a value, then the switches.
const char* const QtValueOptions[] = {"platform",        "platformpluginpath",
                                      "platformtheme",   "plugin",
                                      "qwindowgeometry", "geometry",
                                      "qwindowtitle",    "title",
                                      "qwindowicon",     "icon",
                                      "qmljsdebugger",   "session",
                                      "display",         "name",
                                      "style",           "stylesheet"};
const char* const QtSwitches[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The constructor gives the parser copies of these options. The members stay as the handles by
// which parse asks isSet and value, which look an option up by its name.
struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help and exit.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Show the version and exit.")};
    QCommandLineOption headless{QStringLiteral("headless"),
                                QStringLiteral("Run without a window: the chat on standard output, standard "
                                               "input as the input line. Needs no display.")};
    QCommandLineOption colour{QStringLiteral("color"),
                              QStringLiteral("With --headless, colour the lines when standard output is a "
                                             "terminal.")};
    QCommandLineOption config{
        QStringLiteral("config"),
        QStringLiteral("Keep the settings, filters and chat logs in <dir> (created when missing)."),
        QStringLiteral("dir")};

    Parser() {
        // Qt's options are single-dash words ("-platform offscreen"), so no option is read as a cluster
        // of one-letter options.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.setApplicationDescription(
            QStringLiteral("Kestrel, a chat client for classic Battle.net chat servers."));
        parser.addOption(help);
        parser.addOption(version);
        parser.addOption(headless);
        parser.addOption(colour);
        parser.addOption(config);
        // The parser fails on a name it was not given, so without these "-platform offscreen"
        // would end in a usage error. The value name makes the option take the next argument;
        // otherwise "offscreen" would be left over as a positional argument and be refused as
        // well.
        for (const char* name : QtValueOptions) {
            QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
            option.setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(option);
        }
        // Without a value name, "-reverse" leaves the argument after it alone.
        for (const char* name : QtSwitches) {
            QCommandLineOption option(QString::fromLatin1(name));
            option.setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(option);
        }
    }

    QString helpText() const {
        // Qt's first line names the executable by its path, or not at all before the application
        // object exists; the usage names the program as it is installed.
        const QString text = parser.helpText();
        // Section 1 onwards is all that follows the first line break, so just the usage line is
        // replaced.
        return QStringLiteral("Usage: kestrel [options]\n") + text.section(QLatin1Char('\n'), 1);
    }
};

// Flushed at once, so the text does not wait in the stream's buffer until the process ends.
void write(const QString& text, FILE* stream) {
    if (text.isEmpty())
        return;
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

CommandLine::Outcome CommandLine::parse(const QStringList& arguments) {
    Parser line;
    Outcome outcome;
    // QCommandLineParser::parse reports an error by its result, where process() would print and
    // exit by itself; the caller thus keeps control of how the program ends.
    if (!line.parser.parse(arguments)) {
        outcome.action = Action::Exit;
        outcome.exitStatus = UsageStatus;
        outcome.errorOutput =
            QStringLiteral("kestrel: ") + line.parser.errorText() + QLatin1Char('\n') + line.helpText();
        return outcome;
    }
    // Comes before the help check, so "--help extra" is a usage error and not a request for help.
    // The message quotes the first stray argument.
    if (!line.parser.positionalArguments().isEmpty()) {
        outcome.action = Action::Exit;
        outcome.exitStatus = UsageStatus;
        outcome.errorOutput = QStringLiteral("kestrel: takes no arguments, but was given '") +
                              line.parser.positionalArguments().constFirst() + QStringLiteral("'.\n") +
                              line.helpText();
        return outcome;
    }
    // Help wins when both help and version are given.
    if (line.parser.isSet(line.help)) {
        outcome.action = Action::Exit;
        outcome.output = line.helpText();
    } else if (line.parser.isSet(line.version)) {
        outcome.action = Action::Exit;
        outcome.output = versionText();
    }
    outcome.headless = line.parser.isSet(line.headless);
    outcome.colour = line.parser.isSet(line.colour);
    if (line.parser.isSet(line.config)) {
        outcome.configFolder = line.parser.value(line.config);
        // "--config" as the last argument has already failed in the parser for want of a value.
        // What arrives here is a value that was given but is empty, as in "--config=". When the
        // option is repeated, value() returns the last one.
        if (outcome.configFolder.isEmpty()) {
            outcome.action = Action::Exit;
            outcome.exitStatus = UsageStatus;
            outcome.errorOutput = QStringLiteral("kestrel: --config needs a folder.\n") + line.helpText();
        }
    }
    return outcome;
}

QString CommandLine::versionText() {
    return QStringLiteral("kestrel %1.%2 (build %3)\n")
        .arg(KESTREL_VERSION_MAJOR)
        .arg(KESTREL_VERSION_MINOR)
        .arg(KESTREL_VERSION_BUILD);
}

QString CommandLine::helpText() {
    return Parser().helpText();
}

// An empty text writes nothing, so an Outcome with just one of the two texts leaves the other
// stream untouched.
void CommandLine::Outcome::print() const {
    write(output, stdout);
    write(errorOutput, stderr);
}
