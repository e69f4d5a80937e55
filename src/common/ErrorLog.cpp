/*
 * Builds error log records and appends them, one line each, to errors.log in the program folder.
 * LogError() gathers the time from Clock, the effective user's name, the machine description from
 * uname() and the error's fields. formatLogRecord() joins these with "!#!" separators and escapes
 * the whole line. AppendToErrorLog() writes it in the local 8-bit encoding, ending in CR LF.
 * ShowAndLogError() shows a message box before logging, while LogOnly() only logs; both pass
 * program::title as the title.
 */
#include "common/ErrorLog.h"

#include "common/AppPaths.h"
#include "common/Clock.h"
#include "common/Prompt.h"
#include "common/ProgramInfo.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace bw {

namespace {

constexpr quint32 servicePackLimit = 128;
constexpr qsizetype descriptionLimit = 1000;

// Control characters, line and paragraph separators as escapes, and the backslash
// doubled so that the escapes read back unambiguously: whatever a text holds, its
// record stays one line.
QString escapedForLog(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        // The backslash is doubled so that a literal backslash followed by n in the text reads
        // back as "\\n", distinct from an escaped newline "\n".
        case u'\\':
            escaped += QStringLiteral("\\\\");
            break;
        case u'\r':
            escaped += QStringLiteral("\\r");
            break;
        case u'\n':
            escaped += QStringLiteral("\\n");
            break;
        case u'\t':
            escaped += QStringLiteral("\\t");
            break;
        default:
            if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
                || c.category() == QChar::Separator_Paragraph)
                escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                escaped += c;
        }
    }
    return escaped;
}

// A description longer than any of the program's own holds outside text (a server's
// body, an address, a field): its start is enough to tell what went wrong.
QString boundedDescription(const QString &description)
{
    if (description.size() <= descriptionLimit)
        return description;
    qsizetype kept = descriptionLimit;
    // Cutting inside a surrogate pair would leave half a character. When the character at index
    // 999 is a high surrogate, only 999 characters are kept. The marker's count is in UTF-16
    // units.
    if (description.at(kept - 1).isHighSurrogate())
        --kept;
    return description.left(kept)
        + QStringLiteral(" [... cut, %1 characters in all]").arg(description.size());
}

QString loggedOnUser()
{
    // Uses the effective user id. An id without a password entry gives an empty user name.
    const passwd *entry = getpwuid(geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name).trimmed() : QString();
}

} // namespace

bool readOsVersion(OsVersionRecord &record)
{
    utsname names {};
    if (uname(&names) != 0)
        return false;
    const QString release = QString::fromLocal8Bit(names.release);
    // Reads up to three leading dot-separated numbers: release "6.5.0-21-generic" gives 6, 5 and
    // 0. "6.5" gives build 0, because a missing capture is empty and toUInt() of an empty text is
    // 0; no match at all gives 0 for all three.
    const QRegularExpressionMatch numbers =
        QRegularExpression(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?")).match(release);
    record.platformId = 3;
    record.major = numbers.captured(1).toUInt();
    record.minor = numbers.captured(2).toUInt();
    record.build = numbers.captured(3).toUInt();
    record.servicePack = QStringLiteral("%1 %2 %3")
                             .arg(QString::fromLocal8Bit(names.sysname), release,
                                  QString::fromLocal8Bit(names.version))
                             .left(servicePackLimit);
    return true;
}

QString GetOSName(const OsVersionRecord &record)
{
    // Only ids 0 to 2 name a Windows family, so the id 3 set by readOsVersion() always gives
    // "UNKNOWN".
    switch (record.platformId) {
    case 0:
        return QStringLiteral("Microsoft Win32s");
    case 1:
        return record.major > 4 || (record.major == 4 && record.minor > 0) ? QStringLiteral("Microsoft Windows 98")
                                                                           : QStringLiteral("Microsoft Windows 95");
    case 2:
        if (record.major <= 4)
            return QStringLiteral("Microsoft Windows NT");
        if (record.major == 5)
            return QStringLiteral("Microsoft Windows 2000");
        return QStringLiteral("UNKNOWN");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

QString GetOSName()
{
    OsVersionRecord record;
    return readOsVersion(record) ? GetOSName(record) : QString();
}

QString platformText(const OsVersionRecord &record)
{
    // Each arg() fills the lowest remaining placeholder, and id and build run together. Id 3,
    // build 0, minor 5 and text "Linux 6.5.0 ..." give "30:5 - Linux 6.5.0 ...".
    QString text = QStringLiteral("%1%2:%3 - %4")
                       .arg(record.platformId)
                       .arg(record.build)
                       .arg(record.minor)
                       .arg(record.servicePack.trimmed());
    text.remove(QChar(u'\0'));
    return text;
}

QString formatLogRecord(const LogRecord &record)
{
    // Escaping runs over the whole joined line, so the user, program and function names cannot
    // break it either. The description is cut before escaping, so its escaped form may exceed
    // 1,000 characters. The date follows the system locale's short format, so its layout differs
    // between machines.
    return escapedForLog(QLocale::system().toString(record.when, QLocale::ShortFormat)
                         + QStringLiteral("!#!Current User: ") + record.userName
                         + QStringLiteral("!#!Platform Build: ") + record.platformBuild
                         + QStringLiteral("!#!OS Name: ") + record.osName
                         + QStringLiteral("!#!Program: ") + record.program
                         + QStringLiteral("!#!Program Title: ") + record.programTitle
                         + QStringLiteral("!#!Error Number: ") + QString::number(record.errorNumber)
                         + QStringLiteral("!#!Error Description: ") + boundedDescription(record.errorDescription)
                         + QStringLiteral("!#!Function Name: ") + record.functionName);
}

void LogError(const AppError &error, const QString &procedureName, const QString &programTitle)
{
    if (error.number() == 0)
        return;

    LogRecord record;
    record.when = Clock::now();
    record.userName = loggedOnUser();
    OsVersionRecord version;
    // When uname() fails, the OS name and platform build stay empty, but the record is still
    // written.
    if (readOsVersion(version)) {
        record.osName = GetOSName(version);
        record.platformBuild = platformText(version).trimmed();
    }
    // The Program field comes from the component that raised the error; the title comes from the
    // caller.
    record.program = error.source();
    record.programTitle = programTitle;
    record.errorNumber = error.number();
    record.errorDescription = error.description();
    record.functionName = procedureName;
    AppendToErrorLog(formatLogRecord(record));
}

void AppendToErrorLog(const QString &line)
{
    QFile log(paths::inProgramFolder(QStringLiteral("errors.log")));
    // The file is opened for each record and closed when log goes out of scope, so each line is
    // complete on disk when the call returns. The write's result is not checked.
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    log.write(line.toLocal8Bit() + "\r\n");
}

void ShowAndLogError(const AppError &error, const QString &procedureName, const QString &captionName)
{
    // The record is written only after showMessage() returns. The log receives procedureName,
    // while the caption uses captionName.
    showMessage(QStringLiteral("Error # %1 - %2\r\n").arg(QString::number(error.number()), error.description()),
                program::productName + QStringLiteral(": Error in Subroutine ") + captionName);
    LogError(error, procedureName, program::title);
}

void LogOnly(const AppError &error, const QString &procedureName)
{
    LogError(error, procedureName, program::title);
}

} // namespace bw
