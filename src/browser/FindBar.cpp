/*
 * Drives text search in the front tab's page from a bar with a field and Previous, Next and Close
 * buttons. openBar, findNext and findPrevious show the bar through showBar, filled with the tab's
 * stored find text or its searched title, and then call find. find stores the text back on the tab
 * and asks the page to search. The match count comes from the page's findTextFinished signal over
 * a single connection, which each search replaces and closing cuts. Typing searches after a pause,
 * and a new front tab repeats the search in its page.
 */
#include "browser/FindBar.h"

#include "browser/BrowserPage.h"
#include "browser/BrowserTab.h"
#include "browser/FindResult.h"
#include "browser/TabbedBrowser.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEngineView>

namespace bw::browser {

namespace {

constexpr int typingPauseMs = 150;

// Appends to the bar's layout, so the constructor creates that layout before the first call.
QToolButton *addButton(QWidget *bar, const QString &name, const QString &caption, const QString &toolTip)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    bar->layout()->addWidget(button);
    return button;
}

} // namespace

FindBar::FindBar(TabbedBrowser &browser, QWidget *parent)
    : QWidget(parent)
    , m_browser(browser)
    , m_txtFind(new QLineEdit(this))
    , m_lblFindResult(new QLabel(this))
    , m_typingPause(new QTimer(this))
{
    setObjectName(QStringLiteral("FindBar"));
    m_txtFind->setObjectName(QStringLiteral("txtFind"));
    m_txtFind->setClearButtonEnabled(true);
    // The filter sees Enter and Esc before the line edit does.
    m_txtFind->installEventFilter(this);
    m_lblFindResult->setObjectName(QStringLiteral("lblFindResult"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    auto *caption = new QLabel(QStringLiteral("Find:"), this);
    caption->setBuddy(m_txtFind);
    layout->addWidget(caption);
    layout->addWidget(m_txtFind, 1);
    connect(addButton(this, QStringLiteral("cmdFindPrevious"), QStringLiteral("Previous"),
                      QStringLiteral("Previous match (Shift+Enter, Shift+F3)")),
            &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(addButton(this, QStringLiteral("cmdFindNext"), QStringLiteral("Next"),
                      QStringLiteral("Next match (Enter, F3)")),
            &QToolButton::clicked, this, &FindBar::findNext);
    layout->addWidget(m_lblFindResult, 1);
    connect(addButton(this, QStringLiteral("cmdFindClose"), QStringLiteral("Close"), QStringLiteral("Close (Esc)")),
            &QToolButton::clicked, this, &FindBar::closeBar);
    // The bar starts hidden; showBar is the only path that shows it.
    hide();

    // Finding as the text is typed, from the first match on, once typing pauses:
    // the engine answers a burst of searches with nothing found.
    m_typingPause->setSingleShot(true);
    m_typingPause->setInterval(typingPauseMs);
    // Each edit restarts the timer, so a search runs 150 ms after the last keystroke.
    connect(m_txtFind, &QLineEdit::textEdited, m_typingPause, qOverload<>(&QTimer::start));
    connect(m_typingPause, &QTimer::timeout, this, [this] { find(false); });
    // Queued: while a tab closes, the strip moves before the front tab is settled.
    connect(m_browser.TabStrip1(), &QTabBar::currentChanged, this, &FindBar::frontTabChanged, Qt::QueuedConnection);
}

void FindBar::openBar()
{
    // Searches only when the bar has just opened; if it was already open, showBar only refocuses
    // the field and selects its text.
    if (showBar())
        find(false);
}

void FindBar::findNext()
{
    // Next and Previous search whether or not the bar was already open.
    showBar();
    find(false);
}

void FindBar::findPrevious()
{
    showBar();
    find(true);
}

bool FindBar::showBar()
{
    const BrowserTab *front = m_browser.tab(m_browser.lngCurrentBrowser());
    if (!front)
        return false;
    // If the bar is already open, the typed text is kept and only focused and selected; false
    // tells openBar not to search again.
    if (!isHidden()) {
        m_txtFind->setFocus(Qt::ShortcutFocusReason);
        m_txtFind->selectAll();
        return false;
    }
    QString text = front->findText();
    // A tab with no find text of its own offers its searched title instead.
    if (text.isEmpty())
        text = front->searchedTitle();
    m_txtFind->setText(text);
    show();
    m_txtFind->setFocus(Qt::ShortcutFocusReason);
    m_txtFind->selectAll();
    Q_EMIT openChanged(true);
    return true;
}

void FindBar::closeBar()
{
    if (isHidden())
        return;
    hide();
    m_typingPause->stop();
    // The engine answers the end of the search too; the closed bar shows nothing.
    disconnect(m_resultConnection);
    m_lblFindResult->clear();
    if (QWebEngineView *front = m_browser.frontBrowser()) {
        // An empty search takes the highlights out of the page.
        front->page()->findText(QString());
        front->setFocus(Qt::OtherFocusReason);
    }
    Q_EMIT openChanged(false);
}

void FindBar::find(bool backward)
{
    BrowserTab *front = m_browser.tab(m_browser.lngCurrentBrowser());
    if (!front)
        return;
    // A direct search supersedes a pending search from typing.
    m_typingPause->stop();
    const QString text = m_txtFind->text();
    // Stored on the tab, so the bar refills from it when the tab comes to the front again.
    front->setFindText(text);
    m_lblFindResult->clear();
    // The page's own signal carries the answer to its latest search; the answers
    // to searches it dropped for a newer one are empty.
    QWebEnginePage *page = front->page();
    disconnect(m_resultConnection);
    // The lambda keeps the page it searched and shows results only while that page is still in
    // front, so a late answer from a tab left behind is dropped.
    m_resultConnection = connect(page, &QWebEnginePage::findTextFinished, this,
                                 [this, page](const QWebEngineFindTextResult &result) {
                                     const QWebEngineView *shown = m_browser.frontBrowser();
                                     if (shown && shown->page() == page)
                                         m_lblFindResult->setText(findResultText(
                                             m_txtFind->text(), result.activeMatch(), result.numberOfMatches()));
                                 });
    // With no flags the page searches forward.
    page->findText(text, backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
}

void FindBar::frontTabChanged()
{
    if (isHidden())
        return;
    const BrowserTab *front = m_browser.tab(m_browser.lngCurrentBrowser());
    if (!front)
        return;
    // The search goes on in that page, from its last match to the next.
    m_txtFind->setText(front->findText());
    find(false);
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_txtFind)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Esc in the bar closes the bar, before any window shortcut sees it.
        event->accept();
        // Accepting the override keeps window shortcuts from taking Esc and lets the KeyPress
        // reach the field, where it closes the bar.
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            closeBar();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift searches backward.
            find(key->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace bw::browser
