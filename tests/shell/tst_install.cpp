/*
 * Installs the build with cmake into a temporary prefix once, in initTestCase, and every later
 * slot reads that one installed tree. The slots check the shipped data files, the desktop entry,
 * metainfo and icon, the systemd user units, the manual page and the shell completions. Outside
 * checkers and shells are run through runTool under a 60 second limit, and a slot skips rather
 * than fails when its tool is absent. Small helpers read files back as hashes, text, catalogue
 * rows or metainfo values so they can be compared with the source tree. The last slot starts the
 * installed program in an empty home and inspects what its first start wrote.
 */
#include "catalogue/Connection.h"
#include "common/ProgramInfo.h"
#include "settings/RegistryStore.h"
#include "cli/CommandLine.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace bw;

namespace {

// Returns the SHA-256 of the whole file, or an empty array when it cannot be opened, so comparing
// two results compares the files' bytes.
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
    // Rows are joined as id|name and ordered by SearchID, so two catalogues compare as equal lists
    // whatever their storage order; the GUID rows follow after all sites, each prefixed with "GUID
    // ".
    catalogue::Statement sites = connection.prepare(QStringLiteral("SELECT SearchID, SearchName FROM tblSearch ORDER BY SearchID"));
    while (sites.next())
        content.append(sites.text(0) + QLatin1Char('|') + sites.text(1));
    catalogue::Statement guid = connection.prepare(QStringLiteral("SELECT User_GUID FROM tblGUID"));
    while (guid.next())
        content.append(QStringLiteral("GUID ") + guid.text(0));
    return content;
}

// Reads the whole file as UTF-8; a file that cannot be opened yields an empty string, so a later
// contains check on it fails.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What a tool printed, its two streams apart, and how it ended.
struct ToolRun
{
    // Stays -1 when the tool timed out or did not exit normally, so a check for status 0 fails in
    // both cases.
    int status = -1;
    QString out;
    QString err;
};

// Starts program with the given environment and waits up to 60 seconds. On timeout it kills the
// process and waits for it before returning a default ToolRun, whose status of -1 and empty
// streams mark the failure. A crash also reports -1, but still returns whatever both streams held.
ToolRun runTool(const QString &program, const QStringList &arguments,
                const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(60000)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromUtf8(tool.readAllStandardOutput()), QString::fromUtf8(tool.readAllStandardError())};
}

// The text of each element of the metainfo named name, with the attribute
// attribute (or the text when attribute is empty), in document order.
QStringList metainfoValues(const QString &path, const QString &name, const QString &attribute = QString())
{
    QFile file(path);
    // An unreadable file gives an empty list, which then differs from any expected non-empty list.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList values;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        // Every start element with a matching name is taken, at any depth, so a name used in
        // several places yields several entries. A missing attribute gives an empty string rather
        // than being skipped, which keeps one entry per element.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == name)
            values << (attribute.isEmpty() ? xml.readElementText() : xml.attributes().value(attribute).toString());
    }
    return values;
}

} // namespace

// Installs the build into a temporary prefix and starts the installed program as a
// user who has never run it.
class TestInstall : public QObject
{
    Q_OBJECT

private:
    test::TestEnvironment m_env;
    // The install target; QTemporaryDir removes it with the test object, so every slot sees the
    // same tree from the one install and nothing is left behind afterwards.
    QTemporaryDir m_prefix;

    // Maps a path relative to the prefix, such as share/applications, to its absolute path inside
    // the temporary install.
    QString installed(const QString &relative) const { return QDir(m_prefix.path()).filePath(relative); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        QProcess install;
        // Merged channels let the failure message below carry both cmake's output and its errors.
        install.setProcessChannelMode(QProcess::MergedChannels);
        // cmake --install runs once for the whole test case; every later slot relies on the tree
        // it leaves under the prefix.
        install.start(QStringLiteral(BW_CMAKE_COMMAND),
                      {QStringLiteral("--install"), test::TestEnvironment::buildPath(QString()), QStringLiteral("--prefix"),
                       m_prefix.path()});
        // A hung install fails here after 60 seconds instead of blocking the run.
        QVERIFY(install.waitForFinished(60000));
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0, install.readAll().constData());
    }

    void installsWhereADesktopLooks()
    {
        const QDir prefix(m_prefix.path());
        QVERIFY(QFileInfo(prefix.filePath(QStringLiteral("bin/brambleworx"))).isExecutable());
        // The shipped catalogue must be byte for byte the default catalogue that the test
        // environment provides.
        QCOMPARE(fileHash(prefix.filePath(QStringLiteral("share/brambleworx/cSearch.vqd"))),
                 fileHash(test::TestEnvironment::defaultCatalogue()));
        QVERIFY(readText(prefix.filePath(QStringLiteral("share/brambleworx/help/brambleworx.html")))
                    .contains(QStringLiteral("<title>Brambleworx Help</title>")));
        QCOMPARE(fileHash(prefix.filePath(QStringLiteral("share/brambleworx/site-hints.tsv"))),
                 fileHash(test::TestEnvironment::sourcePath(QStringLiteral("data/site-hints.tsv"))));

        // The desktop finds the entry, its metainfo and its icon by the one
        // application id, in the data folders it is told of.
        const QString id = program::applicationId;
        const QString entryName = id + QStringLiteral(".desktop");
        const QString metainfoName = id + QStringLiteral(".metainfo.xml");
        // XDG_DATA_DIRS names only the installed share folder while the two files are located, so
        // QStandardPaths finds them as a desktop would from this prefix. The saved value is
        // restored before any QCOMPARE, because a failing comparison returns from the slot at once
        // and would leave the variable changed.
        const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_DIRS", installed(QStringLiteral("share")).toUtf8());
        const QString entryPath = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entryName);
        const QString metainfoPath =
            QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("metainfo/") + metainfoName);
        qputenv("XDG_DATA_DIRS", dataDirs);
        QCOMPARE(entryPath, installed(QStringLiteral("share/applications/") + entryName));
        QCOMPARE(metainfoPath, installed(QStringLiteral("share/metainfo/") + metainfoName));
        // The metainfo must hold exactly one id, equal to the application id, and exactly one
        // launchable, the desktop entry's file name.
        QCOMPARE(metainfoValues(metainfoPath, QStringLiteral("id")), QStringList {id});
        QCOMPARE(metainfoValues(metainfoPath, QStringLiteral("launchable")), QStringList {entryName});

        // The desktop entry is read as an INI file; its main keys are under the Desktop Entry
        // group.
        QSettings entry(entryPath, QSettings::IniFormat);
        entry.beginGroup(QStringLiteral("Desktop Entry"));
        QCOMPARE(entry.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
        QCOMPARE(entry.value(QStringLiteral("Name")).toString(), QStringLiteral("Brambleworx"));
        QCOMPARE(entry.value(QStringLiteral("Exec")).toString(), QStringLiteral("brambleworx"));
        QCOMPARE(entry.value(QStringLiteral("Icon")).toString(), id);
        const QString action = entry.value(QStringLiteral("Actions")).toString();
        entry.endGroup();
        // Its one action starts the window on the search box.
        QCOMPARE(action, QStringLiteral("search-box"));
        // The action's keys live in their own group, read after endGroup with a group/key path.
        const QStringList actionCommand =
            entry.value(QStringLiteral("Desktop Action search-box/Exec")).toString().split(QLatin1Char(' '));
        QCOMPARE(actionCommand.first(), QStringLiteral("brambleworx"));
        // The action's Exec line, split on spaces, goes through the program's own parser, so the
        // entry must stay a command line the program accepts as a window on the search box.
        const cli::Command command = cli::parseCommandLine(actionCommand);
        QCOMPARE(command.action, cli::Command::Action::Window);
        QVERIFY(command.onSearchBox);

        // The icon theme paths and name are process-wide, so they are saved and pointed at the
        // installed icons plus the system icon folder under hicolor. They are restored before the
        // comparison, so a failure cannot leave them changed for later slots.
        const QStringList themePaths = QIcon::themeSearchPaths();
        const QString themeName = QIcon::themeName();
        QIcon::setThemeSearchPaths({installed(QStringLiteral("share/icons")), QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("hicolor"));
        const QList<QSize> iconSizes = QIcon::fromTheme(id).availableSizes();
        QIcon::setThemeSearchPaths(themePaths);
        QIcon::setThemeName(themeName);
        // Exactly one size, 256 by 256, may be found for the application id.
        QCOMPARE(iconSizes, QList<QSize> {QSize(256, 256)});
    }

    // The metainfo describes what was built: its version, and the first screen the
    // README shows as its screenshot.
    void metainfoIsOfThisProgram()
    {
        const QString metainfo =
            installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(program::applicationId));
        const QString image = QStringLiteral("image");
        // Only the first release's version is compared, so older releases listed after it do not
        // matter; value(0) gives an empty string when there is no release.
        QCOMPARE(metainfoValues(metainfo, QStringLiteral("release"), QStringLiteral("version")).value(0),
                 program::versionText());
        QCOMPARE(metainfoValues(metainfo, QStringLiteral("binary")), QStringList {QStringLiteral("brambleworx")});
        const QStringList screenshots = metainfoValues(metainfo, image);
        // Exactly one screenshot image, given by a https address.
        QCOMPARE(screenshots.size(), 1);
        QVERIFY(screenshots.first().startsWith(QStringLiteral("https://")));
        // The screenshot's file name is looked up in the source help folder. The declared width
        // and height must equal that image's real pixel size: an image 1200 by 800 must be
        // declared as width 1200 and height 800.
        const QString shipped =
            test::TestEnvironment::sourcePath(QStringLiteral("help/") + QFileInfo(screenshots.first()).fileName());
        const QSize size = QImage(shipped).size();
        // An empty size means the image could not be loaded; the path is printed to show which
        // file.
        QVERIFY2(!size.isEmpty(), qPrintable(shipped));
        QCOMPARE(metainfoValues(metainfo, image, QStringLiteral("width")),
                 QStringList {QString::number(size.width())});
        QCOMPARE(metainfoValues(metainfo, image, QStringLiteral("height")),
                 QStringList {QString::number(size.height())});
    }

    // The desktop's own checkers find nothing to say about the installed files.
    void desktopCheckersPass_data()
    {
        // Each row is a tool and its full argument list; the last row validates the whole prefix
        // rather than a single file.
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("desktop entry")
            << QStringLiteral("desktop-file-validate")
            << QStringList {installed(QStringLiteral("share/applications/%1.desktop").arg(program::applicationId))};
        // Strict: even an information fails, but for the one the maker's domain
        // brings, whose top-level domain the checker does not know.
        const QStringList strict {QStringLiteral("--no-net"), QStringLiteral("--strict"),
                                  QStringLiteral("--override=cid-maybe-not-rdns=pedantic")};
        // The metainfo row puts validate first, then the strict options, then the installed
        // metainfo file.
        QTest::newRow("metainfo")
            << QStringLiteral("appstreamcli")
            << QStringList {QStringLiteral("validate")} + strict
                   + QStringList {installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(program::applicationId))};
        QTest::newRow("installed tree") << QStringLiteral("appstreamcli")
                                        << QStringList {QStringLiteral("validate-tree")} + strict
                                               + QStringList {m_prefix.path()};
    }
    void desktopCheckersPass()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, arguments);
        // A missing checker skips the row, so the slot runs only where the tool is installed.
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QSKIP(qPrintable(tool + QStringLiteral(" is not installed (scripts/install-deps.sh installs it)")));
        const ToolRun run = runTool(tool, arguments);
        // Both streams are joined so that the failure message shows everything the tool said.
        const QString said = run.out + run.err;
        QVERIFY2(run.status == 0, qPrintable(said));
        // desktop-file-validate ends with 0 after a hint.
        if (tool == QLatin1String("desktop-file-validate"))
            QVERIFY2(said.isEmpty(), qPrintable(said));
    }

    // systemd takes the daily check's service and timer as they are installed.
    void dailyCheckUnitsVerify()
    {
        const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
        if (analyze.isEmpty())
            QSKIP("systemd-analyze is not installed (scripts/install-deps.sh installs it)");
        const QString units = installed(QStringLiteral("lib/systemd/user"));
        QFile service(QDir(units).filePath(QStringLiteral("brambleworx-check.service")));
        QVERIFY(service.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(service.readAll());
        // Takes the first ExecStart line, with the program path as group 1 and the rest of the
        // line as group 2; the multiline option makes ^ and $ match at each line.
        const QRegularExpressionMatch line =
            QRegularExpression(QStringLiteral("^ExecStart=(\\S+) (.*)$"), QRegularExpression::MultilineOption).match(text);
        const QString execStart = line.captured(1);
        // Only the ending is checked, because the unit names the program where it will run, not
        // this temporary prefix.
        QVERIFY2(execStart.endsWith(QStringLiteral("/bin/brambleworx")), qPrintable(text));
        // Its arguments are a check the program takes.
        const cli::Command command =
            cli::parseCommandLine(QStringList {execStart} + line.captured(2).split(QLatin1Char(' ')));
        QVERIFY2(command.action == cli::Command::Action::Check, qPrintable(command.error));
        // The check's titles file must be the titles.txt under the user's .config/brambleworx
        // folder.
        QVERIFY(command.check.titlesFile.endsWith(QStringLiteral("/.config/brambleworx/titles.txt")));
        // The program as installed here, not where the unit will find it.
        QTemporaryDir runtime;
        // A copy of the service, with the ExecStart path replaced by the installed binary, is
        // written to a scratch folder next to a copy of the timer, so systemd-analyze verifies a
        // program that exists here.
        const QString copy = runtime.filePath(QStringLiteral("brambleworx-check.service"));
        QFile rewritten(copy);
        QVERIFY(rewritten.open(QIODevice::WriteOnly));
        rewritten.write(QString(text).replace(execStart, installed(QStringLiteral("bin/brambleworx"))).toUtf8());
        rewritten.close();
        QVERIFY(QFile::copy(QDir(units).filePath(QStringLiteral("brambleworx-check.timer")),
                            runtime.filePath(QStringLiteral("brambleworx-check.timer"))));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // XDG_RUNTIME_DIR points at the scratch folder, so user-mode verify runs with a runtime
        // folder that the test owns.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        const ToolRun run = runTool(analyze,
                                    {QStringLiteral("--user"), QStringLiteral("--man=no"), QStringLiteral("verify"), copy,
                                     runtime.filePath(QStringLiteral("brambleworx-check.timer"))},
                                    environment);
        // Standard error must also be empty, so a warning that leaves the status at 0 still fails.
        QVERIFY2(run.status == 0 && run.err.isEmpty(), qPrintable(run.out + run.err));
    }

    void manualPageIsFoundAndReads()
    {
        const QString man = QStringLiteral("man");
        if (QStandardPaths::findExecutable(man).isEmpty())
            QSKIP("man is not installed (scripts/install-deps.sh installs it)");
        const QString manuals = installed(QStringLiteral("share/man"));
        const QString page = installed(QStringLiteral("share/man/man1/brambleworx.1"));
        // With -M man searches only the installed manuals, and -w prints the path it would show
        // instead of showing it; that path must be the installed page.
        const ToolRun found =
            runTool(man, {QStringLiteral("-M"), manuals, QStringLiteral("-w"), QStringLiteral("brambleworx")});
        QCOMPARE(found.out.trimmed(), page);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A fixed locale and an 80-column width make the rendered text predictable from run to
        // run.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
        environment.insert(QStringLiteral("MANROFFSEQ"), QString());
        // --warnings asks for formatter warnings on standard error, -E sets the output encoding
        // and -l reads the page file directly instead of searching for it.
        const QStringList showPage {QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"),
                                    QStringLiteral("-l"), page};
        const ToolRun shown = runTool(man, showPage, environment);
        QCOMPARE(shown.status, 0);
        QVERIFY2(shown.err.isEmpty(), qPrintable(shown.err));
        // Each heading must stand on a line of its own, framed by newlines, so a mention inside
        // running text does not count.
        for (const char *section : {"SYNOPSIS", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "FILES", "EXAMPLES"})
            QVERIFY2(shown.out.contains(QLatin1Char('\n') + QLatin1String(section) + QLatin1Char('\n')), section);
        // The rendered page must carry the program's current version text.
        QVERIFY(shown.out.contains(QStringLiteral("Brambleworx ") + program::versionText()));
    }

    // Each shell, told of the prefix the usual way, loads the completions from it
    // and completes the check's options after --check.
    void shellsCompleteFromThePrefix_data()
    {
        QTest::addColumn<QString>("shell");
        QTest::addColumn<QString>("needed"); // beside the shell: its completion loader
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("completed");
        // Bash loads completions only through the system bash-completion file, so that file is the
        // row's needed precondition; the zsh and fish rows need nothing beside the shell.
        const QString bashCompletion = QStringLiteral("/usr/share/bash-completion/bash_completion");
        // The script loads the installed completion or exits 1, then fakes three command lines:
        // after --check x, after --self-check, and with nothing typed yet. It prints each
        // COMPREPLY on its own line, which gives the three expected lines.
        QTest::newRow("bash")
            << QStringLiteral("bash") << bashCompletion
            << QStringLiteral("source %1 && __load_completion brambleworx || exit 1\n"
                              "COMP_WORDS=(brambleworx --check x --); COMP_CWORD=3; _brambleworx\n"
                              "echo \"${COMPREPLY[*]}\"\n"
                              "COMP_WORDS=(brambleworx --self-check --); COMP_CWORD=2; _brambleworx\n"
                              "echo \"${COMPREPLY[*]}\"\n"
                              "COMP_WORDS=(brambleworx --); COMP_CWORD=1; _brambleworx\n"
                              "echo \"${COMPREPLY[*]}\"")
                   .arg(bashCompletion)
            << QStringLiteral("--sites --csv --format --report --title --titles --parallel --changes --shard --verbose "
                              "--quiet\n"
                              "--sites --csv --format --report --shard --verbose --quiet\n"
                              "--help --version --search-box --check --self-check --import-csv\n");
        // The installed site-functions folder is put at the front of fpath; compinit -u uses the
        // found files without asking and -D writes no dump file. The expected output is just the
        // name of the function bound to the command.
        QTest::newRow("zsh") << QStringLiteral("zsh") << QString()
                             << QStringLiteral("fpath=(%1 $fpath)\n"
                                               "autoload -Uz compinit && compinit -u -D\n"
                                               "print -r -- $_comps[brambleworx]")
                                    .arg(installed(QStringLiteral("share/zsh/site-functions")))
                             << QStringLiteral("_brambleworx\n");
        // fish's complete -C prints each candidate with a tab and a description; the replace
        // strips the description, so only the option names remain, one per line, for both command
        // lines in turn.
        QTest::newRow("fish") << QStringLiteral("fish") << QString()
                              << QStringLiteral("complete -C 'brambleworx --check x --' | string replace -r '\\t.*' ''; "
                                                "complete -C 'brambleworx --self-check --' | string replace -r '\\t.*' ''")
                              << QStringLiteral("--changes\n--csv\n--format\n--parallel\n--quiet\n--report\n--shard\n"
                                                "--sites\n--title\n--titles\n--verbose\n--csv\n--format\n--quiet\n"
                                                "--report\n--shard\n--sites\n--verbose\n");
    }
    void shellsCompleteFromThePrefix()
    {
        QFETCH(QString, shell);
        QFETCH(QString, needed);
        QFETCH(QString, script);
        // The row is skipped when the shell is missing, or when it names a needed file that does
        // not exist.
        if (QStandardPaths::findExecutable(shell).isEmpty() || (!needed.isEmpty() && !QFile::exists(needed)))
            QSKIP(qPrintable(shell + QStringLiteral(" or its completions are not installed (scripts/install-deps.sh "
                                                    "installs them)")));
        QTemporaryDir home;
        // The environment starts empty rather than from the system, and HOME is a fresh folder, so
        // no user or system configuration reaches the completions; XDG_DATA_DIRS names only the
        // installed share.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), home.path());
        // fish completes only programs it finds.
        environment.insert(QStringLiteral("PATH"), installed(QStringLiteral("bin")) + QStringLiteral(":/usr/bin:/bin"));
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), installed(QStringLiteral("share")));
        // zsh without the user's start-up files.
        const QStringList arguments = shell == QLatin1String("zsh")
            ? QStringList {QStringLiteral("-f"), QStringLiteral("-c"), script}
            : QStringList {QStringLiteral("-c"), script};
        const ToolRun run = runTool(shell, arguments, environment);
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // QTEST compares the output with the row's completed column.
        QTEST(run.out, "completed");
    }

    void firstStartFillsTheUsersDataFolder()
    {
        test::TestHttpServer server;
        // A local HTTP server serves the start page, so the first start's request for it can be
        // seen.
        server.setPage(QStringLiteral("/start.html"), "<html><head><title>Start</title></head><body></body></html>");
        QTemporaryDir home;
        const QDir user(home.path());
        QVERIFY(user.mkpath(QStringLiteral("run")));
        // The runtime folder is made owner-only, the mode the XDG base directory rules require of
        // XDG_RUNTIME_DIR.
        QFile::setPermissions(user.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The program's own folder overrides are removed, and every XDG folder is moved under the
        // fresh home, so the program starts as for a user who has never run it.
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
        // BRAMBLEWORX_CONFIG names the new user's settings file only while the start page is
        // saved, then the test process's own value is put back, so the setting lands in the file
        // the started program will read.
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
        // The process is killed and waited for before its data files are read.
        program.kill();
        program.waitForFinished();

        // The user's copy of the catalogue: the installed sites, and the GUID this
        // installation made and sent with the start page.
        const QDir data(user.filePath(QStringLiteral("data/brambleworx")));
        // The GID query item of the first start-page request is the GUID the installation sent.
        const QString guid = server.requestsFor(QStringLiteral("/start.html")).first().query.queryItemValue(QStringLiteral("GID"));
        QCOMPARE(guid.size(), 38);
        const QStringList installed = catalogueContent(QDir(m_prefix.path()).filePath(QStringLiteral("share/brambleworx/cSearch.vqd")));
        // More than ten sites ensures the comparison below is not between two empty catalogues.
        QVERIFY(installed.size() > 10);
        // The user's copy must hold exactly the installed sites, in order, followed by one GUID
        // row equal to the one sent.
        QCOMPARE(catalogueContent(data.filePath(QStringLiteral("cSearch.vqd"))), installed + QStringList {QStringLiteral("GUID ") + guid});
        QVERIFY(QFileInfo(data.filePath(QStringLiteral("cSearch.vqd"))).isWritable());
        // When an error log exists, its text is shown as the failure message.
        QVERIFY2(!data.exists(QStringLiteral("errors.log")), qPrintable(readText(data.filePath(QStringLiteral("errors.log")))));
        QVERIFY(readText(user.filePath(QStringLiteral("config/brambleworx/settings.json"))).contains(QStringLiteral("\"bGUIDSet\": \"True\"")));
        // Nothing was written beside the installed program.
        QCOMPARE(QDir(m_prefix.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList {QStringLiteral("bin"), QStringLiteral("lib"), QStringLiteral("share")}));
        QCOMPARE(QDir(m_prefix.filePath(QStringLiteral("bin"))).entryList(QDir::Files), QStringList {QStringLiteral("brambleworx")});
    }
};

// QTEST_MAIN supplies main, with the application object that the icon and image calls above need.
QTEST_MAIN(TestInstall)
#include "tst_install.moc"
