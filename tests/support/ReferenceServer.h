#pragma once

#include "support/TestEnvironment.h"

#include <QProcess>
#include <QString>

namespace bw::test {

// The reference update server as a child process on a free port of 127.0.0.1,
// answering from a server-side catalogue folder; ended with the object.
class ReferenceServer
{
public:
    explicit ReferenceServer(const QString &catalogueFolder)
    {
        m_process.start(TestEnvironment::buildPath(QStringLiteral("brambleworx-update-server")),
                        {QStringLiteral("--catalogue"), catalogueFolder, QStringLiteral("--address"),
                         QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0")});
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

private:
    QProcess m_process;
    QString m_url;
};

} // namespace bw::test
