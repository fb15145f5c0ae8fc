#include "settings/ConfigFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

const QString AppFolder = QStringLiteral("kestrel");

// An XDG base folder: the variable when it holds an absolute path, otherwise `fallback` under home.
QString baseFolder(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + fallback);
}

} // namespace

namespace ConfigFolder {

QString path(const QString& programFolder) {
    if (!programFolder.isEmpty()) {
        const QString portable = QDir::cleanPath(programFolder + QStringLiteral("/libraries"));
        if (QFileInfo(portable).isDir())
            return portable;
    }
    return baseFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + QLatin1Char('/') + AppFolder;
}

QString path() {
    return path(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString());
}

QString filePath(const QString& name) {
    return path() + QLatin1Char('/') + name;
}

bool ensureExists() {
    return ensureFolder(path());
}

QString secretsFolder() {
    return baseFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) + QLatin1Char('/') + AppFolder;
}

QString stateFolder() {
    return baseFolder("XDG_STATE_HOME", QStringLiteral(".local/state")) + QLatin1Char('/') + AppFolder;
}

bool ensureFolder(const QString& folder) {
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The folders missing on the way, outermost first.
    QStringList missing;
    for (QString at = absolute; !QFileInfo::exists(at);) {
        missing.prepend(at);
        const QString parent = QFileInfo(at).absolutePath();
        if (parent == at)
            break;
        at = parent;
    }
    for (const QString& each : missing) {
        // Someone else may have made it in the meantime; what counts is that it is there.
        if (!QDir().mkdir(each, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
            !QFileInfo(each).isDir())
            return false;
    }
    return QFileInfo(absolute).isDir();
}

} // namespace ConfigFolder
