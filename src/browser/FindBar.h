#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QTimer;

namespace bw::browser {

class TabbedBrowser;

// The find bar under the tab strip: finds text in the page of the front tab, which
// highlights every match, and says which match is active ("3 of 12", "Not found").
// Every tab keeps its own find text; a search tab starts from the searched title.
// Enter finds the next match, Shift+Enter the previous one, Esc closes the bar.
class FindBar : public QWidget
{
    Q_OBJECT

public:
    explicit FindBar(TabbedBrowser &browser, QWidget *parent = nullptr);

    // Shows the bar with the front tab's find text, selected, and finds it.
    void openBar();
    // Finds the next or the previous match, opening the bar first when it is closed.
    void findNext();
    void findPrevious();
    // Hides the bar and takes the highlights out of the front tab's page.
    void closeBar();

Q_SIGNALS:
    void openChanged(bool open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Shows the bar when it is hidden, filled for the front tab; true when it did.
    bool showBar();
    void find(bool backward);
    void frontTabChanged();

    TabbedBrowser &m_browser;
    QLineEdit *m_txtFind;
    QLabel *m_lblFindResult;
    QTimer *m_typingPause;
    QMetaObject::Connection m_resultConnection;
};

} // namespace bw::browser
