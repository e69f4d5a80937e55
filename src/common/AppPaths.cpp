/*
 * Resolves the program's folders and shipped files from environment variables, the executable's
 * location and Qt's standard locations. programFolder() tries three places in order. Its last
 * fallback, userDataFolder(), also creates the folder and seeds it with the installed catalogue.
 * Nothing is cached: every call recomputes its answer, so inProgramFolder() repeats that choice,
 * and its folder creation and copy attempt, each time it is called.
 */
#include "common/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace bw::paths {

namespace {

const QString folderName = QStringLiteral("brambleworx");

QString executableFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString userDataFolder()
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + folderName;
    // mkpath succeeds quietly when the folder already exists, so this runs on every call without
    // harm.
    QDir().mkpath(folder);
    const QString catalogue = folder + QLatin1Char('/') + catalogueFileName;
    // The copy is tried only while the user has no catalogue yet, so an existing user copy is
    // kept. A failed copy leaves the folder without a catalogue and is not reported.
    if (!QFileInfo::exists(catalogue) && QFile::copy(installedCatalogue(), catalogue)) {
        // The installed copy is read-only; the user's copy receives updates.
        QFile::setPermissions(catalogue, QFile::ReadOwner | QFile::WriteOwner);
    }
    return folder;
}

} // namespace

QString programFolder()
{
    const QString home = qEnvironmentVariable("BRAMBLEWORX_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(home);

    const QString exeFolder = executableFolder();
    const QFileInfo portableCatalogue(exeFolder + QLatin1Char('/') + catalogueFileName);
    // A catalogue beside an executable whose folder is read-only, as in an installed program, does
    // not count. The choice then falls through to the user data folder.
    if (portableCatalogue.exists() && QFileInfo(exeFolder).isWritable())
        return exeFolder;

    return userDataFolder();
}

QString inProgramFolder(const QString &name)
{
    return programFolder() + QLatin1Char('/') + name;
}

QString inRuntimeFolder(const QString &name)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QLatin1Char('/') + name;
}

QString settingsFile()
{
    const QString configured = qEnvironmentVariable("BRAMBLEWORX_CONFIG");
    if (!configured.isEmpty())
        return configured;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + folderName
        + QStringLiteral("/settings.json");
}

QString installedCatalogue()
{
    // The path is cleaned, so "bin/../share/brambleworx/cSearch.vqd" becomes
    // "share/brambleworx/cSearch.vqd" beside the bin folder.
    return QDir::cleanPath(executableFolder() + QStringLiteral("/../share/") + folderName + QLatin1Char('/')
                           + catalogueFileName);
}

QString shippedFile(const QString &relative)
{
    const QString beside = executableFolder() + QLatin1Char('/') + relative;
    // A file beside the executable wins. For example, bin/help/start.html is used before
    // share/brambleworx/help/start.html.
    if (QFileInfo::exists(beside))
        return beside;
    return QDir::cleanPath(executableFolder() + QStringLiteral("/../share/") + folderName + QLatin1Char('/') + relative);
}

QString helpDocument()
{
    return shippedFile(QStringLiteral("help/") + folderName + QStringLiteral(".html"));
}

QString startPage()
{
    return shippedFile(QStringLiteral("help/start.html"));
}

} // namespace bw::paths
