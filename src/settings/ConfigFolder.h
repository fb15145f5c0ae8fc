#pragma once

#include <QString>

// Where Kestrel keeps its files. A folder `libraries` beside the program makes a portable install that
// keeps everything there; otherwise the settings live in the user's configuration folder. Secrets (the
// key that protects the saved password) live in the user's data folder, never beside the settings.
namespace ConfigFolder {

// The folder of the settings and filters files for a program in `programFolder`.
QString path(const QString& programFolder);
// The same for this program (QCoreApplication::applicationDirPath()).
QString path();
// A file in path().
QString filePath(const QString& name);
// Creates path() when it is missing.
bool ensureExists();

// $XDG_DATA_HOME/kestrel, by default ~/.local/share/kestrel.
QString secretsFolder();
// $XDG_STATE_HOME/kestrel, by default ~/.local/state/kestrel: what the program remembers between runs
// that is no setting (the window's place).
QString stateFolder();

// Creates `folder` and every folder missing on the way to it, each private to the user (mode 0700), as
// the desktop's rules for the user's own folders ask; a folder that is there already is left as it is.
// True when the folder exists afterwards. Every private folder of the program is made here.
bool ensureFolder(const QString& folder);

} // namespace ConfigFolder
