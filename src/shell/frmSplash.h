#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace bw {
class LinkLabel;
}

namespace bw::shell {

// The splash: the catalogue's "Splash" picture for three one-second ticks, then
// finished(). Under the command-line switch a click on the picture ends it at once.
class frmSplash : public QWidget
{
    Q_OBJECT

public:
    explicit frmSplash(bool bCommandSwitch, QWidget *parent = nullptr);

    // Puts up the catalogue's picture, makes sure the installation GUID exists and
    // starts the ticks.
    void Form_Load();

    int intSplashTicks() const { return m_intSplashTicks; }

Q_SIGNALS:
    // The picture is being painted for the first time: a queued receiver runs once
    // it is on screen.
    void pictureShown();
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tmrSplash_Timer();
    void picSplash_Click();
    void finish();

    bool m_bCommandSwitch;
    int m_intSplashTicks = 0;
    bool m_pictureShown = false;
    LinkLabel *m_picSplash;
    QTimer *m_tmrSplash;
};

} // namespace bw::shell
