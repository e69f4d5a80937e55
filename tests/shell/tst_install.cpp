#include "catalogue/Connection.h"
#include "settings/RegistryStore.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace bw;

namespace {

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

// The sites of a catalogue file and the installation GUID it holds.
QStringList catalogueContent(const QString &path)
{
    catalogue::Connection connection(path);
    QStringList content;
    catalogue::Statement sites = connection.prepare(QStringLiteral("SELECT SearchID, SearchName FROM tblSearch ORDER BY SearchID"));
    while (sites.next())
        content.append(sites.text(0) + QLatin1Char('|') + sites.text(1));
    catalogue::Statement guid = connection.prepare(QStringLiteral("SELECT User_GUID FROM tblGUID"));
    while (guid.next())
        content.append(QStringLiteral("GUID ") + guid.text(0));
    return content;
}

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Installs the build into a temporary prefix and starts the installed program as a
// user who has never run it.
class TestInstall : public QObject
{
    Q_OBJECT

private:
    test::TestEnvironment m_env;
    QTemporaryDir m_prefix;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(BW_CMAKE_COMMAND),
                      {QStringLiteral("--install"), test::TestEnvironment::buildPath(QString()), QStringLiteral("--prefix"),
                       m_prefix.path()});
        QVERIFY(install.waitForFinished(60000));
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0, install.readAll().constData());
    }

    void installsWhereADesktopLooks()
    {
        const QDir prefix(m_prefix.path());
        QVERIFY(QFileInfo(prefix.filePath(QStringLiteral("bin/brambleworx"))).isExecutable());
        QCOMPARE(fileHash(prefix.filePath(QStringLiteral("share/brambleworx/cSearch.vqd"))),
                 fileHash(test::TestEnvironment::defaultCatalogue()));
        QVERIFY(readText(prefix.filePath(QStringLiteral("share/brambleworx/help/brambleworx.html")))
                    .contains(QStringLiteral("<title>Brambleworx Help</title>")));
        QCOMPARE(fileHash(prefix.filePath(QStringLiteral("share/brambleworx/site-hints.tsv"))),
                 fileHash(test::TestEnvironment::sourcePath(QStringLiteral("data/site-hints.tsv"))));

        QSettings entry(prefix.filePath(QStringLiteral("share/applications/brambleworx.desktop")), QSettings::IniFormat);
        entry.beginGroup(QStringLiteral("Desktop Entry"));
        QCOMPARE(entry.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
        QCOMPARE(entry.value(QStringLiteral("Name")).toString(), QStringLiteral("Brambleworx"));
        QCOMPARE(entry.value(QStringLiteral("Exec")).toString(), QStringLiteral("brambleworx"));
        QCOMPARE(entry.value(QStringLiteral("Icon")).toString(), QStringLiteral("brambleworx"));

        const QImage icon(prefix.filePath(QStringLiteral("share/icons/hicolor/256x256/apps/brambleworx.png")));
        QCOMPARE(icon.size(), QSize(256, 256));
    }

    void firstStartFillsTheUsersDataFolder()
    {
        test::TestHttpServer server;
        server.setPage(QStringLiteral("/start.html"), "<html><head><title>Start</title></head><body></body></html>");
        QTemporaryDir home;
        const QDir user(home.path());
        QVERIFY(user.mkpath(QStringLiteral("run")));
        QFile::setPermissions(user.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("BRAMBLEWORX_HOME"));
        environment.remove(QStringLiteral("BRAMBLEWORX_CONFIG"));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), user.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), user.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), user.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), user.filePath(QStringLiteral("run")));
        // Questions are answered No on standard error, so the start asks for no update.
        environment.insert(QStringLiteral("BRAMBLEWORX_PROMPTS"), QStringLiteral("stderr"));
        // The maker's own start page, set in the user's settings, takes the place of
        // the shipped one.
        const QByteArray testSettings = qgetenv("BRAMBLEWORX_CONFIG");
        qputenv("BRAMBLEWORX_CONFIG", user.filePath(QStringLiteral("config/brambleworx/settings.json")).toUtf8());
        registry::SaveSetting(QStringLiteral("StartPage"), server.url(QStringLiteral("/start.html")).toString());
        qputenv("BRAMBLEWORX_CONFIG", testSettings);

        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(home.path());
        program.start(QDir(m_prefix.path()).filePath(QStringLiteral("bin/brambleworx")), QStringList());
        QVERIFY(program.waitForStarted());
        QByteArray said;
        // The main window is up and has asked its first-use question, and its first
        // tab has asked for the start page with this installation's GUID.
        QTRY_VERIFY_WITH_TIMEOUT((said += program.readAllStandardError()).contains("not used this software before")
                                     && !server.requestsFor(QStringLiteral("/start.html")).isEmpty(),
                                 60000);
        program.kill();
        program.waitForFinished();

        // The user's copy of the catalogue: the installed sites, and the GUID this
        // installation made and sent with the start page.
        const QDir data(user.filePath(QStringLiteral("data/brambleworx")));
        const QString guid = server.requestsFor(QStringLiteral("/start.html")).first().query.queryItemValue(QStringLiteral("GID"));
        QCOMPARE(guid.size(), 38);
        const QStringList installed = catalogueContent(QDir(m_prefix.path()).filePath(QStringLiteral("share/brambleworx/cSearch.vqd")));
        QVERIFY(installed.size() > 10);
        QCOMPARE(catalogueContent(data.filePath(QStringLiteral("cSearch.vqd"))), installed + QStringList {QStringLiteral("GUID ") + guid});
        QVERIFY(QFileInfo(data.filePath(QStringLiteral("cSearch.vqd"))).isWritable());
        QVERIFY2(!data.exists(QStringLiteral("errors.log")), qPrintable(readText(data.filePath(QStringLiteral("errors.log")))));
        QVERIFY(readText(user.filePath(QStringLiteral("config/brambleworx/settings.json"))).contains(QStringLiteral("\"bGUIDSet\": \"True\"")));
        // Nothing was written beside the installed program.
        QCOMPARE(QDir(m_prefix.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList {QStringLiteral("bin"), QStringLiteral("share")}));
        QCOMPARE(QDir(m_prefix.filePath(QStringLiteral("bin"))).entryList(QDir::Files), QStringList {QStringLiteral("brambleworx")});
    }
};

QTEST_MAIN(TestInstall)
#include "tst_install.moc"
