#pragma once

#include "browser/TabLifecycleRules.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace bw::browser {

class BrowserTab;

// Freezes and discards the pages of tabs in the back as wantedLifecycleStates says,
// so that many search tabs do not each keep a renderer running. A tab brought to
// the front is made active again first; a discarded one then loads its address
// anew, which the rules allow only for pages that sent no POST.
class TabLifecycle : public QObject
{
    Q_OBJECT

public:
    explicit TabLifecycle(QObject *parent = nullptr);

    // Tests and the memory bench choose their own thresholds.
    void setPolicy(const TabLifecyclePolicy &policy);

    // A tab to look after from its opening until forget.
    void follow(BrowserTab *tab);
    void forget(BrowserTab *tab);
    // The tab is about to be shown in front: active again at once.
    void bringToFront(BrowserTab *tab);
    // Makes the tab's page active at once, before it is navigated.
    static void wake(BrowserTab *tab);

private:
    // Puts every tab into the state it should be in now.
    void update();
    void updateSoon();
    std::chrono::milliseconds now() const;

    TabLifecyclePolicy m_policy;
    QList<QPointer<BrowserTab>> m_tabs;
    // When each tab was last in front, or opened.
    QHash<const BrowserTab *, std::chrono::milliseconds> m_lastVisit;
    QPointer<BrowserTab> m_front;
    QElapsedTimer m_clock;
    // Time alone moves tabs on; events bring the next look forward.
    QTimer m_tick;
    QTimer m_soon;
};

} // namespace bw::browser
