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

QString loggedOnUser()
{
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
    return QLocale::system().toString(record.when, QLocale::ShortFormat)
        + QStringLiteral("!#!Current User: ") + record.userName
        + QStringLiteral("!#!Platform Build: ") + record.platformBuild
        + QStringLiteral("!#!OS Name: ") + record.osName
        + QStringLiteral("!#!Program: ") + record.program
        + QStringLiteral("!#!Program Title: ") + record.programTitle
        + QStringLiteral("!#!Error Number: ") + QString::number(record.errorNumber)
        + QStringLiteral("!#!Error Description: ") + record.errorDescription
        + QStringLiteral("!#!Function Name: ") + record.functionName;
}

void LogError(const AppError &error, const QString &procedureName, const QString &programTitle)
{
    if (error.number() == 0)
        return;

    LogRecord record;
    record.when = Clock::now();
    record.userName = loggedOnUser();
    OsVersionRecord version;
    if (readOsVersion(version)) {
        record.osName = GetOSName(version);
        record.platformBuild = platformText(version).trimmed();
    }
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
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    log.write(line.toLocal8Bit() + "\r\n");
}

void ShowAndLogError(const AppError &error, const QString &procedureName, const QString &captionName)
{
    showMessage(QStringLiteral("Error # %1 - %2\r\n").arg(error.number()).arg(error.description()),
                program::productName + QStringLiteral(": Error in Subroutine ") + captionName);
    LogError(error, procedureName, program::title);
}

void LogOnly(const AppError &error, const QString &procedureName)
{
    LogError(error, procedureName, program::title);
}

} // namespace bw
