/*
 * Checks how the search window saves and restores its layout, search text, options, checked sites
 * and sort column, how a reset to defaults behaves, and how the Options dialog reads and writes
 * the same store. init() gives each test a fresh TestEnvironment, a ScriptedPrompt that records
 * prompts and a three-site catalogue, and freshWindow() builds populated windows. A test usually
 * fills the store with store() or a first window's SaveWindowSettings, then loads a new window
 * with LoadWindowSettings and checks stored() and the widgets. Saving in an inner block destroys
 * that window before the reloading one is built.
 */
#include "SearchFixture.h"

#include "settings/RegistryStore.h"
#include "settings/SettingsTable.h"
#include "settings/WindowSettings.h"
#include "settings/frmOptions.h"
#include "support/FileWrites.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

using namespace bw;
using namespace bw::settings;
using bw::test::ScriptedPrompt;
using bw::test::SearchWindow;
using bw::test::TestEnvironment;

namespace {

// Reads one value straight from the registry key the settings live under and returns "<missing>"
// when the value is absent. An absent value and one written as an empty string therefore give
// different results.
QString stored(const QString &valueName)
{
    return registry::ReadRegValue(registry::localMachine, registry::settingsKeyPath(QStringLiteral("Brambleworx"),
                                                                                      registry::settingsSection),
                                  valueName)
        .value_or(QStringLiteral("<missing>"));
}

// Writes each name and text through SaveSetting in list order, setting up the store before a
// window loads it.
void store(const QList<std::pair<QString, QString>> &values)
{
    for (const auto &[valueName, text] : values)
        registry::SaveSetting(valueName, text);
}

// Names of checked rows in current list order, which follows the active sort.
QStringList checkedNames(const QTreeWidget *list)
{
    QStringList names;
    for (int index = 0; index < list->topLevelItemCount(); ++index) {
        if (list->topLevelItem(index)->checkState(0) == Qt::Checked)
            names.append(list->topLevelItem(index)->text(0));
    }
    return names;
}

// Names of all rows in current list order, used to see which sort, if any, was applied.
QStringList listedNames(const QTreeWidget *list)
{
    QStringList names;
    for (int index = 0; index < list->topLevelItemCount(); ++index)
        names.append(list->topLevelItem(index)->text(0));
    return names;
}

// Pixels for twips at the offscreen screen's 96 dots per inch.
int px(double twips)
{
    // Twips per pixel are 1440 / 96 = 15; px(10800) is 720, and px(8000) rounds 533.33 to 533.
    return int(std::lround(twips / 15));
}

} // namespace

class TestWindowSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // init() creates m_env and m_prompt and cleanup() destroys them, prompt first, so no test sees
    // another's store or prompts.
    std::unique_ptr<ScriptedPrompt> m_prompt;

    // Populating the site rows before any load means LoadWindowSettings finds the rows it checks
    // by SearchID.
    std::unique_ptr<SearchWindow> freshWindow()
    {
        auto window = std::make_unique<SearchWindow>();
        window->populate();
        return window;
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_prompt = std::make_unique<ScriptedPrompt>();
        // SearchIDs 11 to 13 are written in the order Beta, Alpha, Gamma, which is neither name
        // nor address order, so an unsorted list can be told apart from a sorted one.
        test::writeCatalogue({{11, QStringLiteral("Beta Downloads"), QStringLiteral("http://beta.test/"), 1, {}, {}},
                              {12, QStringLiteral("Alpha Files"), QStringLiteral("http://alpha.test/"), 1, {}, {}},
                              {13, QStringLiteral("Gamma Soft"), QStringLiteral("http://gamma.test/"), 1, {}, {}}});
    }

    void cleanup()
    {
        m_prompt.reset();
        m_env.reset();
    }

    // With an empty store, the load overrides the preset text and options. The text is cleared,
    // options become {true, false, false, false}, no site is checked and the list sorts by column
    // 1 upwards. The window is 720 by 533 pixels and centred, with one pixel of leeway for halving
    // odd differences.
    void firstStartTakesTheDefaults()
    {
        auto window = freshWindow();
        window->txtSearch->setText(QStringLiteral("Enter what you are looking for"));
        window->options = {false, true, true, true};
        LoadWindowSettings(window->panel().windowSettings());

        const QSize screen = window->screen()->geometry().size();
        QCOMPARE(window->geometry().size(), QSize(px(10800), px(8000)));
        QVERIFY(qAbs(window->geometry().left() - (screen.width() - px(10800)) / 2) <= 1);
        QVERIFY(qAbs(window->geometry().top() - (screen.height() - px(8000)) / 2) <= 1);
        QCOMPARE(window->windowState(), Qt::WindowNoState);
        QCOMPARE(window->txtSearch->text(), QString());
        QCOMPARE(window->options, (UserOptions {true, false, false, false}));
        QCOMPARE(checkedNames(window->lstvSearch), QStringList());
        QCOMPARE(window->panel().siteList().lngSitesChecked(), 0);
        QVERIFY(window->lstvSearch->isSortingEnabled());
        QCOMPARE(window->panel().siteList().headerIcon(1), iconUp);
        QCOMPARE(listedNames(window->lstvSearch),
                 (QStringList {QStringLiteral("Alpha Files"), QStringLiteral("Beta Downloads"), QStringLiteral("Gamma Soft")}));
        QVERIFY(m_prompt->shown().isEmpty());
    }

    // Stored geometry is in twips, 15 per pixel: Left 70 becomes 1050, Top 50 becomes 750, Width
    // 750 becomes 11250 and Height 560 becomes 8400. The search text is stored untrimmed and
    // options as True or False. ColumnClick(1) flips the name sort so the list runs Gamma, Beta,
    // Alpha, and the two checked sites save as 13,12.
    void storedStateComesBack()
    {
        {
            auto window = freshWindow();
            LoadWindowSettings(window->panel().windowSettings());
            window->setGeometry(70, 50, 750, 560);
            window->txtSearch->setText(QStringLiteral("  C++ & C#  "));
            window->options = {false, true, true, false};
            window->check(1); // Alpha Files, SearchID 12
            window->check(3); // Gamma Soft, SearchID 13
            window->panel().siteList().ColumnClick(1); // now downwards
            window->cmbSearchParam->setCurrentIndex(0);
            SaveWindowSettings(window->panel().windowSettings());
        }
        QCOMPARE(stored(u"Height"_qs), QStringLiteral("8400"));
        QCOMPARE(stored(u"Width"_qs), QStringLiteral("11250"));
        QCOMPARE(stored(u"Left"_qs), QStringLiteral("1050"));
        QCOMPARE(stored(u"Top"_qs), QStringLiteral("750"));
        QCOMPARE(stored(u"WindowState"_qs), QStringLiteral("0"));
        QCOMPARE(stored(u"LastSearch"_qs), QStringLiteral("  C++ & C#  "));
        QCOMPARE(stored(u"SearchParam"_qs), QStringLiteral("0"));
        QCOMPARE(stored(u"NewWindow"_qs), QStringLiteral("False"));
        QCOMPARE(stored(u"WhenClosingTab"_qs), QStringLiteral("True"));
        QCOMPARE(stored(u"AllowAllSearch"_qs), QStringLiteral("True"));
        QCOMPARE(stored(u"GoToLastPage"_qs), QStringLiteral("False"));
        QCOMPARE(stored(u"lstvSelected"_qs), QStringLiteral("13,12")); // list order, now downwards
        QCOMPARE(stored(u"ColumnHeaderSorted"_qs), QStringLiteral("True"));
        QCOMPARE(stored(u"ColumnHeaderIndex"_qs), QStringLiteral("1"));
        QCOMPARE(stored(u"ColumnHeaderIcon"_qs), QStringLiteral("DOWN"));

        // A fresh window brings back the exact geometry, text, options, checks in stored order and
        // the downward icon, and the status label counts two sites.
        auto window = freshWindow();
        LoadWindowSettings(window->panel().windowSettings());
        QCOMPARE(window->geometry(), QRect(70, 50, 750, 560));
        QCOMPARE(window->txtSearch->text(), QStringLiteral("  C++ & C#  "));
        QCOMPARE(window->options, (UserOptions {false, true, true, false}));
        QCOMPARE(checkedNames(window->lstvSearch), (QStringList {QStringLiteral("Gamma Soft"), QStringLiteral("Alpha Files")}));
        QCOMPARE(window->panel().siteList().lngSitesChecked(), 2);
        QCOMPARE(window->sitesChecked->text(), QStringLiteral("Sites Checked: 2  "));
        QCOMPARE(window->panel().siteList().headerIcon(1), iconDown);
        QVERIFY(m_prompt->shown().isEmpty());
    }

    // A maximised window saves WindowState 2 with its maximised geometry in twips, and loading
    // that state maximises the new window again. QTRY_VERIFY polls until the maximised state and
    // size have been applied.
    void maximisedWindowComesBackMaximised()
    {
        QRect maximised;
        {
            auto window = freshWindow();
            window->showMaximized();
            QTRY_VERIFY(window->windowState() & Qt::WindowMaximized);
            QTRY_VERIFY(window->geometry().width() > px(10800));
            maximised = window->geometry();
            SaveWindowSettings(window->panel().windowSettings());
        }
        QCOMPARE(stored(u"WindowState"_qs), QStringLiteral("2"));
        QCOMPARE(stored(u"Width"_qs), QString::number(maximised.width() * 15));
        QCOMPARE(stored(u"Height"_qs), QString::number(maximised.height() * 15));
        QCOMPARE(stored(u"Left"_qs), QString::number(maximised.left() * 15));
        QCOMPARE(stored(u"Top"_qs), QString::number(maximised.top() * 15));

        auto window = freshWindow();
        LoadWindowSettings(window->panel().windowSettings());
        QVERIFY(window->windowState() & Qt::WindowMaximized);
    }

    // SearchID 99 has no row in the catalogue and is skipped without a prompt, while 11 and 13 are
    // checked.
    void storedSitesGoneFromTheCatalogueAreSkipped()
    {
        store({{u"lstvSelected"_qs, QStringLiteral("11,13,99")}});
        auto window = freshWindow();
        LoadWindowSettings(window->panel().windowSettings());
        QCOMPARE(checkedNames(window->lstvSearch), (QStringList {QStringLiteral("Beta Downloads"), QStringLiteral("Gamma Soft")}));
        QCOMPARE(window->panel().siteList().lngSitesChecked(), 2);
        QVERIFY(m_prompt->shown().isEmpty());
    }

    // Height converts and gives 600 pixels, but Width "wide" fails with error 13, shown once as a
    // prompt and logged to errors.log. Nothing after the failure is applied: the width stays 720,
    // the text stays empty, NewWindow keeps its default, no site is checked and the icon stays up.
    void valueThatDoesNotConvertLeavesTheRestAtDefaults()
    {
        store({{u"Height"_qs, QStringLiteral("9000")},
               {u"Width"_qs, QStringLiteral("wide")},
               {u"LastSearch"_qs, QStringLiteral("editor")},
               {u"NewWindow"_qs, QStringLiteral("False")},
               {u"lstvSelected"_qs, QStringLiteral("11")},
               {u"ColumnHeaderIcon"_qs, QStringLiteral("DOWN")}});
        auto window = freshWindow();
        LoadWindowSettings(window->panel().windowSettings());

        QCOMPARE(m_prompt->shown().size(), 1);
        QCOMPARE(m_prompt->shown()[0].text, QStringLiteral("Error # 13 - Type mismatch\r\n"));
        QCOMPARE(m_prompt->shown()[0].caption, QStringLiteral("Brambleworx: Error in Subroutine LoadWindowSettings"));
        QFile log(m_env->path(QStringLiteral("errors.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("Function Name: LoadWindowSettings"));

        QCOMPARE(window->geometry().size(), QSize(px(10800), px(9000))); // read before the failure
        QCOMPARE(window->txtSearch->text(), QString());
        QVERIFY(window->options.NewWindow);
        QCOMPARE(window->panel().siteList().lngSitesChecked(), 0);
        QCOMPARE(window->panel().siteList().headerIcon(1), iconUp);
    }

    // Each row stores the three sort values as text and gives the icons expected on columns 1 and
    // 2 and the resulting row order.
    void sortState_data()
    {
        QTest::addColumn<QString>("sorted");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QStringList>("iconsShown");
        QTest::addColumn<QStringList>("order");
        const QStringList byName {QStringLiteral("Alpha Files"), QStringLiteral("Beta Downloads"), QStringLiteral("Gamma Soft")};
        const QStringList byAddressDown {QStringLiteral("Gamma Soft"), QStringLiteral("Beta Downloads"), QStringLiteral("Alpha Files")};
        const QStringList asStored {QStringLiteral("Beta Downloads"), QStringLiteral("Alpha Files"), QStringLiteral("Gamma Soft")};
        // Index 2 with DOWN sorts by address downwards, gamma before beta before alpha. Icon text
        // other than DOWN counts as up. Index 0, or a column the list lacks, keeps the default
        // name sort with no icon. "False" or "0" keeps catalogue order though column 1 still shows
        // UP.
        QTest::newRow("column 2 down") << "True" << "2" << "DOWN" << QStringList {"", "DOWN"} << byAddressDown;
        QTest::newRow("other icon text is up") << "True" << "1" << "sideways" << QStringList {"UP", ""} << byName;
        QTest::newRow("index 0: list defaults") << "True" << "0" << "DOWN" << QStringList {"", ""} << byName;
        QTest::newRow("column the list lacks") << "True" << "3" << "DOWN" << QStringList {"", ""} << byName;
        QTest::newRow("not sorted") << "False" << "1" << "UP" << QStringList {"UP", ""} << asStored;
        QTest::newRow("number as Boolean") << "0" << "1" << "UP" << QStringList {"UP", ""} << asStored;
    }

    void sortState()
    {
        QFETCH(QString, sorted);
        QFETCH(QString, index);
        QFETCH(QString, icon);
        QFETCH(QStringList, iconsShown);
        QFETCH(QStringList, order);
        store({{u"ColumnHeaderSorted"_qs, sorted}, {u"ColumnHeaderIndex"_qs, index}, {u"ColumnHeaderIcon"_qs, icon}});
        auto window = freshWindow();
        LoadWindowSettings(window->panel().windowSettings());
        QCOMPARE((QStringList {window->panel().siteList().headerIcon(1), window->panel().siteList().headerIcon(2)}),
                 iconsShown);
        QCOMPARE(listedNames(window->lstvSearch), order);
        QVERIFY(m_prompt->shown().isEmpty());
    }

    // A sort column read from the store is written back unchanged by a save with no user action.
    void loadedSortColumnIsSavedAgain()
    {
        store({{u"ColumnHeaderIndex"_qs, QStringLiteral("2")}, {u"ColumnHeaderIcon"_qs, QStringLiteral("DOWN")}});
        {
            auto window = freshWindow();
            LoadWindowSettings(window->panel().windowSettings());
            SaveWindowSettings(window->panel().windowSettings());
        }
        QCOMPARE(stored(u"ColumnHeaderIndex"_qs), QStringLiteral("2"));
        QCOMPARE(stored(u"ColumnHeaderIcon"_qs), QStringLiteral("DOWN"));
    }

    // FileWrites counts writes to the settings file, and one save must write it exactly once.
    // Checking Alpha beside the loaded Beta and Gamma saves 12,11,13 in name order, and the
    // default up sort saves as UP.
    void saveWritesTheFileOnce()
    {
        store({{u"lstvSelected"_qs, QStringLiteral("11,13")}});
        auto window = freshWindow();
        LoadWindowSettings(window->panel().windowSettings());
        window->check(1); // Alpha Files, SearchID 12
        test::FileWrites writes(m_env->settingsFile());
        SaveWindowSettings(window->panel().windowSettings());
        QCOMPARE(writes.count(), 1);
        QCOMPARE(stored(u"lstvSelected"_qs), QStringLiteral("12,11,13"));
        QCOMPARE(stored(u"ColumnHeaderIcon"_qs), QStringLiteral("UP"));
    }

    // Unchecking Beta, the only checked site, saves lstvSelected as an empty string instead of
    // keeping the old value.
    void savingWithNoSiteChecked()
    {
        store({{u"lstvSelected"_qs, QStringLiteral("11")}});
        auto window = freshWindow();
        LoadWindowSettings(window->panel().windowSettings());
        window->check(2, false);
        SaveWindowSettings(window->panel().windowSettings());
        QCOMPARE(stored(u"lstvSelected"_qs), QString());
    }

    // The screen size passed to the reset chooses the layout. At 640 by 480 the window maximises;
    // at 800 by 600 it takes 720 by 533 pixels at 40, 33.
    void restoreDefaultSettings_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("640 x 480") << QSize(640, 480) << true;
        QTest::newRow("800 x 600") << QSize(800, 600) << false;
    }

    void restoreDefaultSettings()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, maximised);
        store({{u"Height"_qs, QStringLiteral("9000")},
               {u"LastSearch"_qs, QStringLiteral("editor")},
               {u"lstvSelected"_qs, QStringLiteral("11,12")},
               {u"SearchParam"_qs, QStringLiteral("0")},
               {u"NewWindow"_qs, QStringLiteral("False")},
               {u"GoToLastPage"_qs, QStringLiteral("True")},
               {QStringLiteral("bGUIDSet"), QStringLiteral("True")}});
        auto window = freshWindow();
        LoadWindowSettings(window->panel().windowSettings());
        window->setGeometry(10, 10, 760, 560);

        // One Yes is queued for the confirmation, which must use reinitialiseQuestion with Yes/No
        // buttons.
        m_prompt->queueAnswer(Prompt::Answer::Yes);
        mnuReinitialize_Settings_Click(window->panel().windowSettings(), screen);

        QCOMPARE(m_prompt->shown().size(), 1);
        QCOMPARE(m_prompt->shown()[0].text, reinitialiseQuestion);
        QCOMPARE(m_prompt->shown()[0].buttons, Prompt::Buttons::YesNo);
        // Layout, search text, sort and checked-site values are written as empty strings, not
        // removed, since stored() returns an empty string rather than "<missing>". The option
        // values and bGUIDSet stay, and window->options keeps the options loaded from the store.
        for (const QString &cleared : {u"Height"_qs, u"Width"_qs, u"Left"_qs, u"Top"_qs, u"WindowState"_qs,
                                       u"LastSearch"_qs, u"ColumnHeaderSorted"_qs, u"ColumnHeaderIndex"_qs,
                                       u"ColumnHeaderIcon"_qs, u"lstvSelected"_qs})
            QCOMPARE(stored(cleared), QString());
        QCOMPARE(stored(u"SearchParam"_qs), QStringLiteral("0"));
        QCOMPARE(stored(u"NewWindow"_qs), QStringLiteral("False"));
        QCOMPARE(stored(u"GoToLastPage"_qs), QStringLiteral("True"));
        QCOMPARE(stored(QStringLiteral("bGUIDSet")), QStringLiteral("True"));
        QCOMPARE(window->options, (UserOptions {false, false, false, true}));

        QCOMPARE(checkedNames(window->lstvSearch), QStringList());
        QCOMPARE(window->panel().siteList().lngSitesChecked(), 0);
        QCOMPARE(window->txtSearch->text(), QString());
        if (maximised) {
            QVERIFY(window->windowState() & Qt::WindowMaximized);
        } else {
            QCOMPARE(window->windowState(), Qt::WindowNoState);
            QCOMPARE(window->geometry(), QRect(px(600), px(500), px(10800), px(8000)));
        }
    }

    // No answer is queued here, and the test expects nothing to be reset. The store, the text, the
    // one checked site and the normal window state all stay.
    void restoreDefaultSettingsAnsweredNo()
    {
        store({{u"LastSearch"_qs, QStringLiteral("editor")}, {u"lstvSelected"_qs, QStringLiteral("11")}});
        auto window = freshWindow();
        LoadWindowSettings(window->panel().windowSettings());
        mnuReinitialize_Settings_Click(window->panel().windowSettings(), QSize(640, 480));
        QCOMPARE(stored(u"LastSearch"_qs), QStringLiteral("editor"));
        QCOMPARE(window->txtSearch->text(), QStringLiteral("editor"));
        QCOMPARE(window->panel().siteList().lngSitesChecked(), 1);
        QCOMPARE(window->windowState(), Qt::WindowNoState);
    }

    // Only exact "True" and "False" count. Empty, other or lowercase texts fall back to NewWindow
    // index 1, WhenClosingTab index 0 and an unchecked AllowAllSearch.
    void optionsDialogShowsTheStore_data()
    {
        QTest::addColumn<QString>("newWindow");
        QTest::addColumn<QString>("whenClosingTab");
        QTest::addColumn<QString>("allowAll");
        QTest::addColumn<int>("newWindowIndex");
        QTest::addColumn<int>("whenClosingTabIndex");
        QTest::addColumn<bool>("allowAllChecked");
        QTest::newRow("nothing stored") << "" << "" << "" << 1 << 0 << false;
        QTest::newRow("False, True, True") << "False" << "True" << "True" << 0 << 1 << true;
        QTest::newRow("other texts") << "maybe" << "maybe" << "maybe" << 1 << 0 << false;
        QTest::newRow("letter case counts") << "false" << "true" << "true" << 1 << 0 << false;
    }

    void optionsDialogShowsTheStore()
    {
        QFETCH(QString, newWindow);
        QFETCH(QString, whenClosingTab);
        QFETCH(QString, allowAll);
        QFETCH(int, newWindowIndex);
        QFETCH(int, whenClosingTabIndex);
        QFETCH(bool, allowAllChecked);
        store({{u"NewWindow"_qs, newWindow}, {u"WhenClosingTab"_qs, whenClosingTab}, {u"AllowAllSearch"_qs, allowAll}});
        UserOptions options {false, true, true, true}; // the dialog reads the store, not these
        frmOptions dialog(options);
        QVERIFY(dialog.findChild<QRadioButton *>(QStringLiteral("optNewWindow_%1").arg(newWindowIndex))->isChecked());
        QVERIFY(dialog.findChild<QRadioButton *>(QStringLiteral("optWhenClosingTab_%1").arg(whenClosingTabIndex))->isChecked());
        QCOMPARE(dialog.findChild<QCheckBox *>(QStringLiteral("chkAllowAllSearch"))->isChecked(), allowAllChecked);
        // GoToLastPage is never stored in these rows, so its box stays unchecked.
        QVERIFY(!dialog.findChild<QCheckBox *>(QStringLiteral("chkGoToLastPage"))->isChecked());
    }

    // Cancel leaves the passed UserOptions and the store untouched, so NewWindow reads
    // "<missing>". Save copies the controls into the options and writes all four values. Radio
    // index 0 saves False and index 1 saves True, and the AllowAllSearch box left unchecked saves
    // False.
    void optionsDialogSaveAndCancel()
    {
        UserOptions options;
        {
            frmOptions dialog(options);
            dialog.findChild<QRadioButton *>(QStringLiteral("optNewWindow_0"))->setChecked(true);
            dialog.findChild<QRadioButton *>(QStringLiteral("optWhenClosingTab_1"))->setChecked(true);
            dialog.findChild<QCheckBox *>(QStringLiteral("chkGoToLastPage"))->setChecked(true);
            dialog.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
        QCOMPARE(options, UserOptions());
        QCOMPARE(stored(u"NewWindow"_qs), QStringLiteral("<missing>"));

        frmOptions dialog(options);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Options..."));
        dialog.findChild<QRadioButton *>(QStringLiteral("optNewWindow_0"))->setChecked(true);
        dialog.findChild<QRadioButton *>(QStringLiteral("optWhenClosingTab_1"))->setChecked(true);
        dialog.findChild<QCheckBox *>(QStringLiteral("chkGoToLastPage"))->setChecked(true);
        dialog.findChild<QPushButton *>(QStringLiteral("cmdSave"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(options, (UserOptions {false, true, false, true}));
        QCOMPARE(stored(u"NewWindow"_qs), QStringLiteral("False"));
        QCOMPARE(stored(u"WhenClosingTab"_qs), QStringLiteral("True"));
        QCOMPARE(stored(u"AllowAllSearch"_qs), QStringLiteral("False"));
        QCOMPARE(stored(u"GoToLastPage"_qs), QStringLiteral("True"));
    }
};

// These tests create widgets, so they need the application object QTEST_MAIN provides.
QTEST_MAIN(TestWindowSettings)
#include "tst_windowsettings.moc"
