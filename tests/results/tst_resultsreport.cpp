/*
 * Tests the HTML report for one title's runs and for a check of several titles, built from runs
 * recorded in a ResultsStore. The clock is set to a day after a fixed morning for each run. One
 * helper parses each inline SVG chart with an XML reader into per-run counts, bar numbers, heights
 * and tooltips. Another pulls the changes cell of each history row out with a regular expression.
 * Site names and titles that contain markup and placeholders check that text is escaped and that
 * no script reaches the page.
 */
#include "common/Clock.h"
#include "results/HistoryChart.h"
#include "results/ResultsReport.h"
#include "results/ResultsStore.h"
#include "support/TestEnvironment.h"

#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

using namespace bw;
using namespace bw::results;
using namespace bw::verdicts;
using bw::test::TestEnvironment;

namespace {

const QDateTime morning(QDate(2025, 3, 1), QTime(10, 0, 0));
// The markup, quotes and %1 must all appear on the page as text, with %1 left as written.
const QString hostileSite = QStringLiteral("<script>alert(\"x\")</script> 'Q' %1");
// Angle brackets and double quotes are escaped, and apostrophes are left as they are.
const QString hostileSiteShown = QStringLiteral("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; 'Q' %1");

// One group of bars as drawn: its data, the numbers written over its bars, their
// heights and tooltips.
struct DrawnRun
{
    QList<int> counts; // listed, not listed, blocked, error or unknown
    // Holds text elements in order: the four counts first, then any labels, such as a run's date
    // and time.
    QStringList numbers;
    QList<int> heights;
    QStringList tooltips;
};

// Reads the page's charts back as an SVG reader would; a chart that is not
// well-formed fails.
QMap<qint64, DrawnRun> drawnRuns(const QString &html)
{
    QMap<qint64, DrawnRun> runs;
    // Each svg element is parsed on its own. end + 6 takes in the six characters of "</svg>".
    for (qsizetype start = html.indexOf(QStringLiteral("<svg")); start >= 0;
         start = html.indexOf(QStringLiteral("<svg"), start + 1)) {
        const qsizetype end = html.indexOf(QStringLiteral("</svg>"), start);
        QXmlStreamReader svg(html.mid(start, end + 6 - start));
        DrawnRun *current = nullptr;
        while (!svg.atEnd()) {
            svg.readNext();
            // Closing a g element ends the current run, so rects or texts outside a run's group
            // are not counted.
            if (svg.isEndElement() && svg.name() == u"g")
                current = nullptr;
            if (!svg.isStartElement())
                continue;
            const QXmlStreamAttributes a = svg.attributes();
            if (svg.name() == u"g" && a.value(QLatin1String("class")) == u"run") {
                current = &runs[a.value(QLatin1String("data-run")).toLongLong()];
                // Counts are read in the order listed, not listed, blocked, failed.
                for (const char *name : {"data-listed", "data-not-listed", "data-blocked", "data-failed"})
                    current->counts.append(a.value(QLatin1String(name)).toInt());
            } else if (current && svg.name() == u"rect") {
                current->heights.append(a.value(QLatin1String("height")).toInt());
            } else if (current && svg.name() == u"title") {
                current->tooltips.append(svg.readElementText());
            } else if (current && svg.name() == u"text") {
                current->numbers.append(svg.readElementText());
            }
        }
        // A missing </svg> or an XML error gives an empty map, which fails every later comparison.
        if (end < 0 || svg.hasError()) {
            qWarning() << "chart not well-formed:" << svg.errorString();
            return {};
        }
    }
    return runs;
}

// The changes the history table gives for each run.
QMap<qint64, QString> stepChanges(const QString &html)
{
    // Captures the run id and its changes cell. [^\n]* lets the cell hold escaped markup.
    static const QRegularExpression row(
        QStringLiteral("<tr data-run=\"(\\d+)\"><td>\\d+</td><td>[^<]*</td><td class=\"changes\">([^\\n]*)</td></tr>"));
    QMap<qint64, QString> steps;
    for (const QRegularExpressionMatch &match : row.globalMatch(html))
        steps.insert(match.captured(1).toLongLong(), match.captured(2));
    return steps;
}

SiteResult site(qint64 id, const QString &name, Verdict verdict)
{
    // Matches is 1 only for a listed site. The checked time is Clock::now(), which recordRun sets.
    return {id, name, {verdict, verdict == Verdict::Listed ? 1 : 0, 200, QStringLiteral("https://s.example/?q=x"), {},
                       {}, Clock::now(), {}}};
}

// One finished run of the term, started the given number of days after the first,
// with these verdicts of the sites Alpha, Beta, the hostile one and Delta.
qint64 recordRun(ResultsStore &store, const QString &term, int day, const QList<Verdict> &verdicts)
{
    // Day 1, for example, is 2025-03-02 10:00.
    Clock::set(morning.addDays(day));
    const QStringList names {QStringLiteral("Alpha"), QStringLiteral("Beta"), hostileSite, QStringLiteral("Delta")};
    const qint64 run = store.runFor(term);
    // Site ids run 1 to n in the order of names, so at most four verdicts can be given.
    for (qsizetype i = 0; i < verdicts.size(); ++i)
        store.record(run, site(i + 1, names[i], verdicts[i]));
    store.finishRun(run, false);
    return run;
}

} // namespace

class TestResultsReport : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    // Each test gets a fresh environment, and cleanup clears the set clock.
    void init() { m_env = std::make_unique<TestEnvironment>(); }

    void cleanup()
    {
        Clock::set({});
        m_env.reset();
    }

    void aTitlesReportShowsHowTheAnswerMoved()
    {
        using enum Verdict;
        ResultsStore store;
        const QString term = QStringLiteral("Café Notes");
        const qint64 first = recordRun(store, term, 0, {Listed, NotListed, NotListed, Error});
        recordRun(store, QStringLiteral("Other Title"), 0, {NotListed, NotListed, NotListed, NotListed});
        // "cafe notes" joins the history of "Café Notes", so three runs are drawn and Other
        // Title's run is not.
        const qint64 second = recordRun(store, QStringLiteral("cafe notes"), 1, {Listed, Listed, Blocked, Unknown});
        const qint64 third = recordRun(store, term, 2, {NotListed, Listed, Listed, NotListed});

        // What the window shows for the last run, and what a check of one title writes.
        const QString html = resultsReportHtml(*store.run(third), store.history(*store.run(third)));
        // The window's report of the last run and the report of a check of that run alone must be
        // identical.
        QCOMPARE(checkReportHtml({third}, store), html);

        const QMap<qint64, DrawnRun> drawn = drawnRuns(html);
        QCOMPARE(drawn.keys(), QList<qint64>({first, second, third}));
        // For example, the first run's Listed, NotListed, NotListed and Error count as 1, 2, 0 and
        // 1.
        const QMap<qint64, QList<int>> counts {
            {first, {1, 2, 0, 1}},
            {second, {2, 0, 1, 1}},
            {third, {2, 2, 0, 0}},
        };
        for (auto run = counts.cbegin(); run != counts.cend(); ++run) {
            const DrawnRun &shown = drawn[run.key()];
            QCOMPARE(shown.counts, run.value());
            QStringList numbers;
            for (const int count : run.value())
                numbers.append(QString::number(count));
            QCOMPARE(shown.numbers.first(4), numbers);
            QCOMPARE(shown.tooltips.size(), 4);
            QVERIFY2(shown.tooltips[0].endsWith(numbers[0] + QStringLiteral(" listed")), qPrintable(shown.tooltips[0]));
        }
        // After its four counts, the second run's group shows its day-1 date and time.
        QCOMPARE(drawn[second].numbers.mid(4), QStringList({QStringLiteral("2025-03-02"), QStringLiteral("10:00")}));
        // Bars share one scale: two sites stand twice as high as one, none not at all.
        QCOMPARE(drawn[first].heights[1], 2 * drawn[first].heights[0]);
        // Bars share one scale, so the second run's not-listed bar, with a count of 0, has no
        // height.
        QCOMPARE(drawn[second].heights[1], 0);

        const QMap<qint64, QString> steps = stepChanges(html);
        QCOMPARE(steps.value(first), QStringLiteral("first run"));
        // Beta goes from not listed to listed and the hostile site from not listed to blocked.
        // Delta's change from Error to Unknown is not reported.
        QCOMPARE(steps.value(second), QStringLiteral("Newly listed: Beta; Newly blocked: ") + hostileSiteShown);
        // From the second run to the third, the hostile site goes from blocked to listed and Alpha
        // drops out.
        QCOMPARE(steps.value(third), QStringLiteral("Newly listed: ") + hostileSiteShown
                                         + QStringLiteral("; No longer listed: Alpha"));
        QVERIFY(html.contains(QStringLiteral("<h2>Changes since the run of 2025-03-02 10:00:00</h2>")));

        QVERIFY(!html.contains(QStringLiteral("<script")));
        // With every run shown, no note about older runs appears. The policy allows nothing by
        // default.
        QVERIFY(!html.contains(QStringLiteral("older")));
        QVERIFY(html.contains(QStringLiteral("Content-Security-Policy\" content=\"default-src 'none'")));
    }

    void olderRunsLeftOutAreSaid()
    {
        ResultsStore store;
        qint64 last = 0;
        // Records historyLength + 2 runs. The expected text below shows that historyLength is 30
        // here.
        for (int day = 0; day < historyLength + 2; ++day)
            last = recordRun(store, QStringLiteral("Café Notes"), day, {Verdict::Listed});
        const QString html = resultsReportHtml(*store.run(last), store.history(*store.run(last)));
        QCOMPARE(drawnRuns(html).size(), historyLength);
        QVERIFY(html.contains(QStringLiteral("Only the last 30 runs of this term are shown; 2 earlier runs are left out.")));
        // The oldest run drawn has its run before left out, so its change reads that way instead
        // of "first run".
        QCOMPARE(stepChanges(html).first(), QStringLiteral("(the run before is left out)"));
    }

    void aCheckOfSeveralTitlesOpensWithARowPerTitle()
    {
        using enum Verdict;
        ResultsStore store;
        const QString hostileTitle = QStringLiteral("\"Notes\" <b>%2</b>");
        recordRun(store, QStringLiteral("Café Notes"), 0, {Listed, NotListed, NotListed, NotListed});
        recordRun(store, QStringLiteral("WritePad"), 0, {Listed, Listed, NotListed});
        const QList<qint64> checked {
            recordRun(store, QStringLiteral("Café Notes"), 1, {NotListed, Listed, Listed, Blocked}),
            recordRun(store, QStringLiteral("WritePad"), 1, {Listed, Listed, NotListed}),
            recordRun(store, hostileTitle, 1, {Listed, Blocked}),
        };
        // The id 99 past the last does not belong to any recorded run, and the heading still
        // counts 3 titles.
        const QString html = checkReportHtml(checked + QList<qint64> {checked.last() + 99}, store);

        // Captures the run id, the anchor's run id, the title, the listed count and the summary.
        static const QRegularExpression row(QStringLiteral(
            "<tr data-run=\"(\\d+)\"><td><a href=\"#run-(\\d+)\">([^<]*)</a></td><td>(\\d+)</td><td>([^<]*)</td></tr>"));
        QList<QStringList> rows;
        for (const QRegularExpressionMatch &match : row.globalMatch(html))
            rows.append(match.capturedTexts().mid(1));
        const auto id = [&](int i) { return QString::number(checked[i]); };
        QCOMPARE(rows,
                 QList<QStringList>({
                     {id(0), id(0), QStringLiteral("Café Notes"), QStringLiteral("2"),
                      QStringLiteral("2 newly listed, 1 no longer listed, 1 newly blocked")},
                     {id(1), id(1), QStringLiteral("WritePad"), QStringLiteral("2"), QStringLiteral("no change")},
                     {id(2), id(2), QStringLiteral("&quot;Notes&quot; &lt;b&gt;%2&lt;/b&gt;"), QStringLiteral("1"),
                      QStringLiteral("first run")},
                 }));
        // Each row leads to the title's own report further down, in the order checked.
        qsizetype previous = html.indexOf(QStringLiteral("</table>"));
        for (int i = 0; i < checked.size(); ++i) {
            const qsizetype section = html.indexOf(QStringLiteral("<section id=\"run-%1\">").arg(checked[i]));
            QVERIFY(section > previous);
            previous = section;
        }
        QVERIFY(html.contains(QStringLiteral("<h1>Check of 3 titles</h1>")));
        QVERIFY(html.contains(QStringLiteral("<h2>Results for \u201c&quot;Notes&quot; &lt;b&gt;%2&lt;/b&gt;\u201d</h2>")));
        QVERIFY(!html.contains(QStringLiteral("<b>%2")));
        // Each title's chart holds its own runs.
        QCOMPARE(drawnRuns(html).size(), 5);
        QCOMPARE(html.count(QStringLiteral("<svg")), 3);
        // Café Notes' day-1 run has 2 listed, 1 not listed (Alpha), 1 blocked (Delta) and none
        // failed.
        QCOMPARE(drawnRuns(html).value(checked[0]).counts, QList<int>({2, 1, 1, 0}));
    }
};

QTEST_GUILESS_MAIN(TestResultsReport)
#include "tst_resultsreport.moc"
