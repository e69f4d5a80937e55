/*
 * Drives the main window over a site of the user's whose name, and a result page whose title and
 * link text, carry HTML pointing at a real local picture. Each slot checks that every place these
 * appear shows the literal characters. FileOpenings watches the picture through inotify from just
 * after it is written, and initTestCase's own read brings its count to one. Later checks that the
 * count is still one therefore prove nothing rendered the markup. The slots run in declaration
 * order on one window and one site: a search, a refused removal, a refused duplicate import, then
 * the try-site dialog.
 */
#include "SearchFixture.h"

#include "browser/BrowserRules.h"
#include "browser/BrowserTab.h"
#include "browser/TabbedBrowser.h"
#include "catalogue/MySites.h"
#include "catalogue/SiteListItem.h"
#include "common/CDialog.h"
#include "common/Clock.h"
#include "common/MessageBoxPrompt.h"
#include "common/OutsideText.h"
#include "common/ProgramInfo.h"
#include "results/ResultsStore.h"
#include "results/RunSummary.h"
#include "search/SearchVerdicts.h"
#include "health/TrySiteDialog.h"
#include "search/frmWaitSearch.h"
#include "settings/RegistryStore.h"
#include "shell/UpdatePrompt.h"
#include "shell/frmMain.h"
#include "support/BatchWait.h"
#include "support/DrawnText.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QWebEngineView>
#include <QWindow>

#include <sys/inotify.h>
#include <unistd.h>

using namespace bw;
using bw::test::drawnText;

namespace {

const QString term = QStringLiteral("Tidy Notes");

// Counts every opening of one file, by anyone in this machine, from its making on.
class FileOpenings
{
public:
    // Non-blocking so count() can drain the queue without stalling, close-on-exec so child
    // processes don't inherit the descriptor; only openings after this point are seen.
    explicit FileOpenings(const QString &path)
        : m_watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        inotify_add_watch(m_watch, QFile::encodeName(path).constData(), IN_OPEN);
    }
    ~FileOpenings() { ::close(m_watch); }
    FileOpenings(const FileOpenings &) = delete;
    FileOpenings &operator=(const FileOpenings &) = delete;

    // Reads every queued event until read stops returning data and adds the openings to a running
    // total, so each call returns the count since construction, not since the last call.
    int count()
    {
        // Aligned for inotify_event so the casts below are valid; if more events are queued than
        // fit, the outer loop reads again.
        alignas(inotify_event) char events[4096];
        ssize_t size = 0;
        while ((size = ::read(m_watch, events, sizeof events)) > 0) {
            for (ssize_t at = 0; at < size;) {
                const auto *event = reinterpret_cast<const inotify_event *>(events + at);
                m_count += (event->mask & IN_OPEN) != 0;
                // Each record is the fixed header followed by len bytes of name, so the next event
                // starts past both.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return m_count;
    }

private:
    int m_watch;
    int m_count = 0;
};

// A file chooser that answers with one path.
struct ChosenFile : FileChooser
{
    QString path;
    explicit ChosenFile(QString chosen)
        : path(std::move(chosen))
    {
        // Installed for the object's lifetime, so any file chooser opened meanwhile answers with
        // this path without showing a dialog.
        install(this);
    }
    ~ChosenFile() override { install(nullptr); }
    QString chooseFile(const CDialog &) override { return path; }
    QString chooseFolder(const QString &, QWidget *, const QString &) override { return {}; }
};

// The tooltip Qt shows for a help event at that point of the widget, as the label
// that shows it; nullptr when none comes up.
QLabel *toolTipAt(QWidget *widget, const QPoint &point)
{
    // Hiding first stops a label left visible by an earlier call from being taken for this one's
    // tooltip.
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, point, widget->mapToGlobal(point));
    QApplication::sendEvent(widget, &help);
    QLabel *shown = nullptr;
    (void)QTest::qWaitFor([&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            // Qt's tooltip is a top-level label with this object name; the poll gives up after
            // qWaitFor's default timeout, leaving shown as nullptr.
            if (top->objectName() == QLatin1String("qtooltip_label") && top->isVisible())
                shown = qobject_cast<QLabel *>(top);
        }
        return shown != nullptr;
    });
    return shown;
}

} // namespace

// The window over a site of the user's whose name holds markup, whose result page
// is titled with markup and lists the title in a link that holds markup, the
// markup pointing at a real picture on this machine: every tab, tooltip, message
// box, label and caption that shows them shows their characters, and the picture
// is never opened.
class TestPlainTextWindow : public QObject
{
    Q_OBJECT

    test::MainWindowFixture m_main;
    QTemporaryDir m_pictures;
    // Created only after the picture has been saved, so the save itself is never counted.
    std::unique_ptr<FileOpenings> m_pictureOpenings;
    QString m_picture;
    QString m_pageTitle;
    QString m_siteName;
    // The catalogue id of the user's site, set in initTestCase and used to find its list row, its
    // tab and its stored entry.
    qint64 m_siteId = 0;

    // Matches rows by site key rather than position; returns nullptr when the site is not listed.
    QTreeWidgetItem *mySiteItem() const
    {
        const QTreeWidget *list = m_main.window->lstvSearch();
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            if (catalogue::siteKeyOf(list->topLevelItem(row)) == catalogue::siteKey(m_siteId))
                return list->topLevelItem(row);
        }
        return nullptr;
    }

    // The text as the widget draws it holds exactly these characters and loads nothing.
    static void verifyDrawn(const QString &text, Qt::TextFormat format, const QString &characters)
    {
        // drawnText reports the characters the text renders as and every resource it tried to
        // load; loading the picture would show up in resources.
        const test::DrawnText drawn = drawnText(text, format);
        QCOMPARE(drawn.characters, characters);
        QVERIFY2(drawn.resources.isEmpty(), qPrintable(drawn.resources.value(0).toString()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_pictures.isValid());
        m_picture = m_pictures.filePath(QStringLiteral("picture.png"));
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(m_picture));
        m_pictureOpenings = std::make_unique<FileOpenings>(m_picture);
        // The watch sees an opening: its silence later means something.
        QVERIFY(QImage(m_picture).width() == 8);
        // Reading the picture must register exactly one opening, which proves the watch works;
        // every later check expects the count still at one.
        QTRY_COMPARE(m_pictureOpenings->count(), 1);

        // The same tag goes into the title, the site name and, escaped, the link text, so any
        // place that renders one of them as rich text would open the file.
        const QString picture = QStringLiteral("<img src='%1'>").arg(QUrl::fromLocalFile(m_picture).toString());
        // "[*]" is a window caption's placeholder, "&" a tab's shortcut key.
        m_pageTitle = QStringLiteral("<b>Bold</b> [*] <font color=green size=7>Listed</font>") + picture;
        m_siteName = QStringLiteral("R&D <i>Mine</i> [*] ") + picture;
        // The title carries the raw markup while the link text carries it escaped, so the link's
        // visible text is the tag itself.
        m_main.server.setPage(QStringLiteral("/mine/search"),
                              QStringLiteral("<!DOCTYPE html><html><head><title>%1</title></head><body><h1>Packages</h1>"
                                             "<ul class=\"results\"><li><a href=\"/app/tidy-notes\">Tidy Notes %2</a>"
                                             " \u2014 version 2.1</li></ul><p><a href=\"/\">Home</a></p></body></html>")
                                  .arg(m_pageTitle, picture.toHtmlEscaped())
                                  .toUtf8());
        // One ordinary catalogue site sits beside the user's own site added below.
        test::writeCatalogue({{1, QStringLiteral("Plain site"), m_main.server.url(QStringLiteral("/")).toString(), 1, {},
                               m_main.server.url(QStringLiteral("/plain/search?q=NAKITA")).toString()}});
        catalogue::MySite mine;
        mine.name = m_siteName;
        mine.searchUrl = m_main.server.url(QStringLiteral("/")).toString();
        mine.actionUrl = m_main.server.url(QStringLiteral("/mine/search?q=NAKITA")).toString();
        // add stores the site and returns the id used by every slot.
        m_siteId = catalogue::MySitesStore::add(mine);

        registry::SaveSetting(QStringLiteral("MyLastUpdate"), shell::lastUpdateText(Clock::today()));
        m_main.open();
        m_main.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.window.get()));
    }

    void aSearchShowsTheNameAndTheTitleAsText()
    {
        mySiteItem()->setCheckState(0, Qt::Checked);
        auto *batches = m_main.control<QComboBox>(QStringLiteral("cmbSearchParam"));
        batches->setCurrentIndex(batches->findText(QStringLiteral("Search All Selected Sites")));
        m_main.control<QLineEdit>(QStringLiteral("txtSearch"))->setText(term);
        auto *search = m_main.control<QPushButton>(QStringLiteral("cmdSearch"));
        search->setFocus();
        search->click();
        // The wait dialog names each site as it is searched.
        QString waitText;
        Qt::TextFormat waitFormat = Qt::AutoText;
        // A QPointer, since the dialog may finish and be deleted before the poll below sees the
        // name.
        const QPointer<search::frmWaitSearch> wait =
            m_main.window->findChild<search::frmWaitSearch *>(QStringLiteral("frmWaitSearch"));
        (void)QTest::qWaitFor([&] { return !wait || wait->lblCurrentDomain()->text() == m_siteName; }, 20000);
        if (wait) {
            waitText = wait->lblCurrentDomain()->text();
            waitFormat = wait->lblCurrentDomain()->textFormat();
        }
        QCOMPARE(waitText, m_siteName);
        verifyDrawn(waitText, waitFormat, m_siteName);
        QVERIFY(test::waitForBatchSent(*m_main.window));

        // Allows a minute for the site's row to be judged Listed.
        QTRY_COMPARE_WITH_TIMEOUT(mySiteItem()->text(search::verdictColumn), QStringLiteral("Listed"), 60000);
        results::ResultsStore store(m_main.env.path(results::resultsFileName));
        // value_or keeps the poll from dereferencing an empty optional before the run has been
        // written.
        QTRY_COMPARE(store.lastRun().value_or(results::RunRecord {}).results.size(), 1);
        // The note built from the stored page is what both tooltips must show character for
        // character.
        const QString note = results::verdictNote(store.lastRun()->results.constFirst().page);
        QVERIFY2(note.contains(QStringLiteral("<img src=")), qPrintable(note)); // the evidence quotes the link's markup

        // The Verdict column's tooltip, as set and as Qt shows it.
        QTreeWidget *list = m_main.window->lstvSearch();
        QTreeWidgetItem *item = mySiteItem();
        verifyDrawn(item->toolTip(search::verdictColumn), Qt::AutoText, note);
        list->scrollToItem(item);
        // Four pixels inside the Verdict section, at the vertical centre of the site's row.
        const QPoint verdictCell(list->header()->sectionViewportPosition(search::verdictColumn) + 4,
                                 list->visualItemRect(item).center().y());
        QLabel *shown = toolTipAt(list->viewport(), verdictCell);
        QVERIFY(shown);
        verifyDrawn(shown->text(), shown->textFormat(), note);

        // The search tab: its caption, its tooltip and the window's caption.
        QTabBar *strip = m_main.tabs().TabStrip1();
        // The search tab is the last one in the strip; tab() is called with index + 1, numbering
        // tabs from one.
        int index = strip->count() - 1;
        QCOMPARE(m_main.tabs().tab(index + 1)->searchSiteId(), m_siteId);
        // The web view's title must be the page's title verbatim, markup included.
        QTRY_COMPARE_WITH_TIMEOUT(m_main.tabs().tab(index + 1)->view()->title(), m_pageTitle, 20000);
        // fromTabBarText turns the strip's text back into a caption, which must be the one
        // searchTabCaption builds from the raw site name.
        QCOMPARE(fromTabBarText(strip->tabText(index)), browser::searchTabCaption(m_siteName, QString()));
        // The "&" in "R&D" must not become a keyboard shortcut.
        QVERIFY(QKeySequence::mnemonic(strip->tabText(index)).isEmpty());
        // The tab's tooltip is the page title, a newline, then the verdict note.
        const QString tabNote = m_pageTitle + QLatin1Char('\n') + note;
        verifyDrawn(strip->tabToolTip(index), Qt::AutoText, tabNote);
        strip->setCurrentIndex(index);
        shown = toolTipAt(strip, strip->tabRect(index).center());
        QVERIFY(shown);
        verifyDrawn(shown->text(), shown->textFormat(), tabNote);
        QToolTip::hideText();
        // The "[*]" in the title must stay literal in the caption instead of acting as the
        // modified-window placeholder.
        QTRY_COMPARE(m_main.window->windowHandle()->title(),
                     program::productName + QStringLiteral(" - [") + m_pageTitle + QLatin1Char(']'));
        // Still only initTestCase's own read.
        QCOMPARE(m_pictureOpenings->count(), 1);
    }

    void removingTheSiteAsksWithItsNameAsText()
    {
        m_main.window->lstvSearch()->setCurrentItem(mySiteItem());
        // This once, the message box itself.
        MessageBoxPrompt boxes;
        // The real message box replaces the scripted prompt for this slot only and is swapped back
        // right after the trigger.
        Prompt::install(&boxes);
        QString boxText;
        Qt::TextFormat boxFormat = Qt::AutoText;
        QString labelText;
        Qt::TextFormat labelFormat = Qt::AutoText;
        // Runs when the event loop next turns and polls until a QMessageBox is the active modal
        // widget, then records its text before answering.
        QTimer::singleShot(0, m_main.window.get(), [&] {
            QPointer<QMessageBox> box;
            (void)QTest::qWaitFor([&] { return (box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())); });
            if (!box)
                return;
            boxText = box->text();
            boxFormat = box->textFormat();
            // qt_msgbox_label is the label inside QMessageBox that draws the text.
            const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            labelText = label->text();
            labelFormat = label->textFormat();
            // Answering No keeps the site for the slots that follow.
            box->button(QMessageBox::No)->click();
        });
        m_main.control<QAction>(QStringLiteral("mnuRemoveMySite"))->trigger();
        Prompt::install(&m_main.prompt);

        const QString question = QStringLiteral("Remove \"%1\" from your sites?").arg(m_siteName);
        QCOMPARE(boxText, question);
        // The box must be set to plain text, not left to detect rich text.
        QCOMPARE(boxFormat, Qt::PlainText);
        verifyDrawn(labelText, labelFormat, question);
        QVERIFY(catalogue::MySitesStore::find(m_siteId)); // answered No
        QCOMPARE(m_pictureOpenings->count(), 1);
    }

    void aRefusedImportQuotesTheNameAsText()
    {
        const QString file = m_main.env.path(QStringLiteral("twice.json"));
        catalogue::MySite twice = *catalogue::MySitesStore::find(m_siteId);
        QFile json(file);
        QVERIFY(json.open(QIODevice::WriteOnly));
        // Both entries copy the user's site, which is already in the list.
        json.write(catalogue::mySitesJson({twice, twice}));
        json.close();
        ChosenFile chosen(file);
        // Cleared so the single message counted below is the import's.
        m_main.prompt.clear();
        m_main.control<QAction>(QStringLiteral("mnuImportMySites"))->trigger();
        QCOMPARE(m_main.prompt.shown().size(), 1);
        // The refusal names site 2 of the file and quotes the name's characters unchanged.
        QCOMPARE(m_main.prompt.shown().constFirst().text,
                 QStringLiteral("Nothing was imported: Site 2 of the file: A site named \"%1\" is in the list already; "
                                "choose another name.")
                     .arg(m_siteName));
    }

    void tryingTheSiteNamesItAsText()
    {
        m_main.window->lstvSearch()->setCurrentItem(mySiteItem());
        m_main.window->findChild<QAction *>(QStringLiteral("mnuTrySite"))->trigger();
        auto *dialog = m_main.window->findChild<health::TrySiteDialog *>(QStringLiteral("frmTrySite"));
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->windowHandle()->title(), QStringLiteral("Try a site: ") + m_siteName);
        int naming = 0;
        for (const QLabel *label : dialog->findChildren<QLabel *>()) {
            // Every label that mentions the name must draw exactly its own characters, and exactly
            // one such label is expected.
            if (label->text().contains(m_siteName)) {
                verifyDrawn(label->text(), label->textFormat(), label->text());
                ++naming;
            }
        }
        QCOMPARE(naming, 1);
        dialog->close();
        QCOMPARE(m_pictureOpenings->count(), 1);
    }
};

QTEST_MAIN(TestPlainTextWindow)
#include "tst_plaintextwindow.moc"
