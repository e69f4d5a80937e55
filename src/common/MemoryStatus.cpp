/*
 * Reads physical memory from /proc/meminfo. GetMemoryStatus reads the file and hands its text to
 * memoryStatusFrom, which finds the wanted line and converts its kibibytes to bytes.
 */
#include "common/MemoryStatus.h"

#include <QFile>

namespace bw {

QString memoryStatusFrom(const QByteArray &meminfo, int kind)
{
    const QByteArray wanted = kind == 1 ? QByteArrayLiteral("MemAvailable:") : QByteArrayLiteral("MemTotal:");
    for (const QByteArray &line : meminfo.split('\n')) {
        if (!line.startsWith(wanted))
            continue;
        // "MemTotal:       16314208 kB"
        const QList<QByteArray> words = line.mid(wanted.size()).simplified().split(' ');
        bool isNumber = false;
        const quint64 kibibytes = words.value(0).toULongLong(&isNumber);
        // If the first word is not a number, the scan goes on to later lines; when no line
        // matches, the result is "0".
        if (isNumber)
            return QString::number(kibibytes * 1024);
    }
    return QStringLiteral("0");
}

QString GetMemoryStatus(int kind)
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    // An unreadable file gives the same "0" as a missing line.
    if (!meminfo.open(QIODevice::ReadOnly))
        return QStringLiteral("0");
    return memoryStatusFrom(meminfo.readAll(), kind);
}

} // namespace bw
