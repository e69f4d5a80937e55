#pragma once

#include "support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

namespace bw::test {

// The reference update server as a child process on a free port of 127.0.0.1,
// answering from a server-side catalogue folder; ended with the object. Further
// options go to its command line; a file limit is set for it alone.
class ReferenceServer
{
public:
    explicit ReferenceServer(const QString &catalogueFolder, const QStringList &options = {}, rlim_t fileLimit = 0)
    {
        if (fileLimit > 0) {
            m_process.setChildProcessModifier([fileLimit] {
                const rlimit limit {fileLimit, fileLimit};
                setrlimit(RLIMIT_NOFILE, &limit);
            });
        }
        m_process.start(TestEnvironment::buildPath(QStringLiteral("brambleworx-update-server")),
                        QStringList {QStringLiteral("--catalogue"), catalogueFolder, QStringLiteral("--address"),
                                     QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0")}
                            + options);
        // It announces the address it took on its first line.
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
        m_url = QString::fromUtf8(m_process.readLine()).trimmed().section(QLatin1Char(' '), 2);
    }
    ~ReferenceServer()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    ReferenceServer(const ReferenceServer &) = delete;
    ReferenceServer &operator=(const ReferenceServer &) = delete;

    QString url(const QString &path) const { return m_url + path; }

    // What it has written on standard error so far.
    const QByteArray &errorOutput()
    {
        m_errors += m_process.readAllStandardError();
        return m_errors;
    }
    quint16 port() const { return quint16(m_url.section(QLatin1Char(':'), -1).toUInt()); }

    // The most memory the process has held, from the kernel's count (VmHWM).
    qint64 peakMemoryKiB() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        const QRegularExpression peak(QStringLiteral("^VmHWM:\\s+(\\d+) kB$"), QRegularExpression::MultilineOption);
        return peak.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
    }

private:
    QProcess m_process;
    QString m_url;
    QByteArray m_errors;
};

} // namespace bw::test
