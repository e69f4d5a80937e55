#pragma once

#include <QString>

namespace bw::paths {

inline const QString catalogueFileName = QStringLiteral("cSearch.vqd");

// The folder that holds the catalogue, the error log and the program's temporary
// picture: $BRAMBLEWORX_HOME when set; otherwise the executable's folder when it
// holds a catalogue and is writable (a portable copy or a build tree); otherwise
// the user's data folder, which receives a copy of the installed default catalogue
// the first time it is chosen.
QString programFolder();

// programFolder() + "/" + name.
QString inProgramFolder(const QString &name);

// name in the user's runtime folder (the temporary folder when there is none),
// where the program keeps its locks.
QString inRuntimeFolder(const QString &name);

// The settings file: $BRAMBLEWORX_CONFIG when set, otherwise settings.json in the
// user's configuration folder.
QString settingsFile();

// Where an installed program keeps its read-only default catalogue.
QString installedCatalogue();

// A read-only file shipped with the program, by its name relative to the shipped
// folder: beside the executable (a build tree or a portable copy), otherwise where
// an installed program keeps it.
QString shippedFile(const QString &relative);

// The help document: help/brambleworx.html among the shipped files.
QString helpDocument();

// The start page shipped with the program, help/start.html: it works offline.
QString startPage();

} // namespace bw::paths
