#pragma once

#include "common/AppError.h"

#include <QDateTime>
#include <QString>

namespace bw {

// The operating system's version record, as the error log describes the machine.
// On Linux it is filled from uname(): platform id 3 (not one of the Windows
// families), the kernel release's major, minor and patch numbers as major, minor
// and build, and the system name, release and version as the service-pack text.
struct OsVersionRecord
{
    quint32 platformId = 0;
    quint32 major = 0;
    quint32 minor = 0;
    quint32 build = 0;
    QString servicePack;
};

// Reads this machine's version record; false when it cannot be read.
bool readOsVersion(OsVersionRecord &record);

QString GetOSName(const OsVersionRecord &record);
// The name for this machine, or "" when its version record cannot be read.
QString GetOSName();

// Platform id and build run together, ":", minor version, " - ", service-pack
// text trimmed; every NUL removed.
QString platformText(const OsVersionRecord &record);

// The fields of one error log record, in the order they are written.
struct LogRecord
{
    QDateTime when;
    QString userName;
    QString platformBuild;
    QString osName;
    QString program;
    QString programTitle;
    qint32 errorNumber = 0;
    QString errorDescription;
    QString functionName;
};

// The record as one line. Control characters are written as escapes (\r, \n, \t,
// \u001b ...) and a backslash as two, so no text can break the line or forge the
// next record; a description beyond 1,000 characters is cut there, with a marker
// that gives its full length.
QString formatLogRecord(const LogRecord &record);

// Appends one record about the error to errors.log in the program folder; nothing
// for error number 0. Never fails and never shows anything: a record that cannot
// be written is lost.
void LogError(const AppError &error, const QString &procedureName, const QString &programTitle);

// Appends line + CR LF to errors.log in the program folder; failures are swallowed.
void AppendToErrorLog(const QString &line);

// The common error report with message: "Error # n - description" in an OK box
// captioned "<product>: Error in Subroutine <captionName>", then the log record
// under procedureName. captionName is usually procedureName, sometimes with the
// trailing space that some captions carry.
void ShowAndLogError(const AppError &error, const QString &procedureName, const QString &captionName);
inline void ShowAndLogError(const AppError &error, const QString &procedureName)
{
    ShowAndLogError(error, procedureName, procedureName);
}

// The common error report without message.
void LogOnly(const AppError &error, const QString &procedureName);

} // namespace bw
