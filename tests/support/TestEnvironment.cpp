/*
 * Gives each test its own program folder and settings file in two temporary folders that live as
 * long as the object, exported through BRAMBLEWORX_HOME and BRAMBLEWORX_CONFIG. Files of the
 * source and build trees are found through BW_SOURCE_DIR and BW_BINARY_DIR. The variables are
 * unset in the destructor body, before the temporary folders are removed.
 */
#include "support/TestEnvironment.h"

#include "common/AppPaths.h"

#include <QFile>

namespace bw::test {

TestEnvironment::TestEnvironment()
{
    qputenv("BRAMBLEWORX_HOME", m_home.path().toLocal8Bit());
    qputenv("BRAMBLEWORX_CONFIG", settingsFile().toLocal8Bit());
}

TestEnvironment::~TestEnvironment()
{
    qunsetenv("BRAMBLEWORX_HOME");
    qunsetenv("BRAMBLEWORX_CONFIG");
}

QString TestEnvironment::settingsFile() const
{
    return m_config.filePath(QStringLiteral("settings.json"));
}

QStringList TestEnvironment::errorLogLines() const
{
    QFile log(path(QStringLiteral("errors.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // Records end in CRLF; the empty piece after the last CRLF and any blank line are dropped, so
    // "a\r\nb\r\n" gives two lines.
    QStringList lines = QString::fromLocal8Bit(log.readAll()).split(QStringLiteral("\r\n"));
    lines.removeAll(QString());
    return lines;
}

void TestEnvironment::installDefaultCatalogue() const
{
    const QString target = path(paths::catalogueFileName);
    // QFile::copy does not overwrite an existing file, so any catalogue already there is removed
    // first.
    QFile::remove(target);
    QFile::copy(defaultCatalogue(), target);
    // The copy can keep the shipped file's permissions, which may lack write access; owner read
    // and write lets the program change the catalogue.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
}

QString TestEnvironment::sourcePath(const QString &relative)
{
    return qEnvironmentVariable("BW_SOURCE_DIR") + QLatin1Char('/') + relative;
}

QString TestEnvironment::defaultCatalogue()
{
    return buildPath(QStringLiteral("share/brambleworx/") + paths::catalogueFileName);
}

QProcessEnvironment TestEnvironment::environmentOf(const QStringList &variables)
{
    QProcessEnvironment environment;
    // Each entry splits at its first '=': "A=b=c" gives A with "b=c", and an entry without '='
    // gets an empty value.
    for (const QString &variable : variables)
        environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    return environment;
}

QString TestEnvironment::buildPath(const QString &relative)
{
    return qEnvironmentVariable("BW_BINARY_DIR") + QLatin1Char('/') + relative;
}

} // namespace bw::test
