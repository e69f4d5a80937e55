#include "browser/TabLifecycleRules.h"

#include <QTest>

using namespace bw::browser;
using namespace std::chrono_literals;
using State = TabLifecycleState;

Q_DECLARE_METATYPE(TabLifecycleFacts)
Q_DECLARE_METATYPE(State)

namespace {

// A tab in the back that has loaded, is judged and sent no POST; the engine lets it go.
TabLifecycleFacts back(std::chrono::milliseconds sinceVisit, State engineAllows = State::Discarded)
{
    TabLifecycleFacts facts;
    facts.engineAllows = engineAllows;
    facts.sinceVisit = sinceVisit;
    return facts;
}

TabLifecyclePolicy policy(int liveBackgroundTabs = 15)
{
    TabLifecyclePolicy rules;
    rules.freezeAfter = 60s;
    rules.discardAfter = 30min;
    rules.liveBackgroundTabs = liveBackgroundTabs;
    return rules;
}

} // namespace

class TestTabLifecycleRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One tab among few, so only its own facts count.
    void oneTabByItsFacts_data()
    {
        QTest::addColumn<TabLifecycleFacts>("facts");
        QTest::addColumn<State>("wanted");

        TabLifecycleFacts front = back(2h);
        front.front = true;
        TabLifecycleFacts awaiting = back(2h);
        awaiting.awaitingVerdict = true;
        TabLifecycleFacts posted = back(2h);
        posted.sentPost = true;
        TabLifecycleFacts postedRecent = back(10s);
        postedRecent.sentPost = true;

        QTest::newRow("just left the front") << back(10s) << State::Active;
        QTest::newRow("a minute in the back") << back(60s) << State::Frozen;
        QTest::newRow("just under half an hour") << back(30min - 1ms) << State::Frozen;
        QTest::newRow("half an hour in the back") << back(30min) << State::Discarded;
        QTest::newRow("in front, however long ago") << front << State::Active;
        QTest::newRow("awaiting its verdict") << awaiting << State::Active;
        QTest::newRow("sent a POST: frozen, never discarded") << posted << State::Frozen;
        QTest::newRow("sent a POST, just left the front") << postedRecent << State::Active;
        // The engine's word: loading, audible or sharing with a pop-up; then form
        // input, or a page still active, which is frozen before it is discarded.
        QTest::newRow("engine keeps it active") << back(2h, State::Active) << State::Active;
        QTest::newRow("engine allows freezing only") << back(2h, State::Frozen) << State::Frozen;
        QTest::newRow("engine allows, not yet time") << back(10s, State::Discarded) << State::Active;
    }
    void oneTabByItsFacts()
    {
        QFETCH(TabLifecycleFacts, facts);
        QFETCH(State, wanted);
        QCOMPARE(wantedLifecycleStates({facts}, policy()), QList<State> {wanted});
    }

    // Beyond the live tabs allowed in the back, the least recently visited go first,
    // whatever their time; the front tab takes no place among them.
    void theLeastRecentlyVisitedBeyondTheLiveTabsAreDiscarded()
    {
        TabLifecycleFacts front = back(5min);
        front.front = true;
        const QList<TabLifecycleFacts> tabs {back(40s), front, back(20s), back(30s), back(10s)};
        QCOMPARE(wantedLifecycleStates(tabs, policy(2)),
                 (QList<State> {State::Discarded, State::Active, State::Active, State::Discarded, State::Active}));
        QCOMPARE(wantedLifecycleStates(tabs, policy(4)), (QList<State>(5, State::Active)));
        QCOMPARE(wantedLifecycleStates(tabs, policy(0)),
                 (QList<State> {State::Discarded, State::Active, State::Discarded, State::Discarded, State::Discarded}));
    }

    // Tabs a batch opened in the same moment: the later ones count as more recent.
    void equalTimesKeepTheLaterTabs()
    {
        const QList<TabLifecycleFacts> tabs(4, back(5s));
        QCOMPARE(wantedLifecycleStates(tabs, policy(2)),
                 (QList<State> {State::Discarded, State::Discarded, State::Active, State::Active}));
    }

    // Beyond the count, what may not be discarded holds back only itself.
    void beyondTheLiveTabsTheTabsOwnLimitsStillHold()
    {
        TabLifecycleFacts posted = back(50s);
        posted.sentPost = true;
        TabLifecycleFacts awaiting = back(40s);
        awaiting.awaitingVerdict = true;
        const QList<TabLifecycleFacts> tabs {posted, awaiting, back(30s, State::Frozen), back(20s, State::Active),
                                             back(10s)};
        QCOMPARE(wantedLifecycleStates(tabs, policy(1)),
                 (QList<State> {State::Frozen, State::Active, State::Frozen, State::Active, State::Active}));
    }
};

QTEST_APPLESS_MAIN(TestTabLifecycleRules)
#include "tst_tablifecyclerules.moc"
