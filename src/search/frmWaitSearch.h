#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;

namespace bw::search {

struct SearchFlags;

// The modal dialog shown while a batch is sent. Its first activation starts the
// search; Cancel (or closing the dialog) asks the running search to stop.
class frmWaitSearch : public QDialog
{
    Q_OBJECT

public:
    frmWaitSearch(SearchFlags &flags, std::function<void(frmWaitSearch &)> searchTheSites, QWidget *parent);

    QLabel *lblCurrentDomain() const { return m_lblCurrentDomain; }
    QProgressBar *pbSites() const { return m_pbSites; }

    // Closes the dialog without asking the search to stop.
    void unload();

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Activate();

    SearchFlags &m_flags;
    std::function<void(frmWaitSearch &)> m_searchTheSites;
    QLabel *m_lblCurrentDomain;
    QProgressBar *m_pbSites;
};

} // namespace bw::search
