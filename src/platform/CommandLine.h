#pragma once

#include <QString>
#include <QStringList>

// The program's command line, read before the application object exists, so that --help and --version
// need neither a display nor any file. Qt's own options (-platform, -style, -session, ...) are accepted
// and left for the application object to act on.
class CommandLine {
public:
    enum class Action {
        Run,  // start the program
        Exit, // print `output` (and `errorOutput`) and end with `exitStatus`
    };

    struct Outcome {
        Action action = Action::Run;
        int exitStatus = 0;
        QString output;      // for standard output
        QString errorOutput; // for standard error

        // Writes both texts to their streams.
        void print() const;

        // --headless: the session on standard input and output, with no window.
        bool headless = false;
        // --color: the headless lines in ANSI colours when standard output is a terminal.
        bool colour = false;
        // --config DIR: the folder of the settings and filters files; empty for the usual one.
        QString configFolder;
    };

    // The status of a command line that could not be understood.
    static constexpr int UsageStatus = 2;

    // `arguments` as the program got them, its own name first.
    static Outcome parse(const QStringList& arguments);

    // "kestrel 2.0 (build 239)", with a line end.
    static QString versionText();
    // The usage, with the options, with a line end.
    static QString helpText();
};
