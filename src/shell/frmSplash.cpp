/*
 * Shows a frameless splash picture and ends it after three one-second timer ticks or, under the
 * command-line switch, on a click on the picture. The constructor lays out the label with a drawn
 * sample picture and connects the timer and the click. Form_Load then asks the catalogue for its
 * picture, makes sure the GUID exists and starts the timer. An event filter on the label emits
 * pictureShown on the first paint only. finish() is the one way out: it acts only while the timer
 * runs, so a click before Form_Load is ignored and finished is emitted once.
 */
#include "shell/frmSplash.h"

#include "catalogue/Guid.h"
#include "catalogue/StoredImageLabel.h"
#include "common/ProgramInfo.h"
#include "common/LinkLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

namespace bw::shell {

namespace {

// With the 1000 ms interval set below, 3 ticks keep the splash up for about three seconds.
constexpr int splashTicks = 3;
const QSize splashSize(500, 300);

// Shown until the catalogue's own picture replaces it.
QPixmap sampleSplashPicture()
{
    // Drawn at the label's fixed size so that it fills the label exactly; the gradient fill covers
    // every pixel of the fresh pixmap.
    QPixmap picture(splashSize);
    QPainter painter(&picture);
    QLinearGradient background(0, 0, 0, splashSize.height());
    background.setColorAt(0, QColor(58, 32, 74));
    background.setColorAt(1, QColor(126, 64, 110));
    painter.fillRect(picture.rect(), background);
    painter.setPen(Qt::white);
    QFont title = painter.font();
    title.setPointSize(36);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(picture.rect(), Qt::AlignCenter, program::productName);
    QFont byline = painter.font();
    byline.setPointSize(11);
    byline.setBold(false);
    painter.setFont(byline);
    // The maker's name sits 16 pixels in from the right edge and 12 up from the bottom.
    painter.drawText(picture.rect().adjusted(0, 0, -16, -12), Qt::AlignRight | Qt::AlignBottom,
                     program::makerName);
    return picture;
}

} // namespace

frmSplash::frmSplash(bool bCommandSwitch, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , m_bCommandSwitch(bCommandSwitch)
    , m_picSplash(new LinkLabel(this))
    , m_tmrSplash(new QTimer(this))
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(program::productName);

    m_picSplash->setObjectName(QStringLiteral("picSplash"));
    m_picSplash->setFixedSize(splashSize);
    m_picSplash->setPixmap(sampleSplashPicture());
    m_picSplash->setCursor(Qt::ArrowCursor);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_picSplash);

    // The filter lets the splash see the label's paint events without a subclass of the label.
    m_picSplash->installEventFilter(this);

    m_tmrSplash->setObjectName(QStringLiteral("tmrSplash"));
    m_tmrSplash->setInterval(1000);
    // Each tick keeps to the splash's own clock, not to the last tick: the main
    // window is made meanwhile and may hold up one of them.
    m_tmrSplash->setTimerType(Qt::PreciseTimer);

    connect(m_tmrSplash, &QTimer::timeout, this, &frmSplash::tmrSplash_Timer);
    connect(m_picSplash, &LinkLabel::clicked, this, &frmSplash::picSplash_Click);
}

void frmSplash::Form_Load()
{
    // Reset so that a second Form_Load waits the full three ticks again.
    m_intSplashTicks = 0;
    catalogue::GetImageFromDB(QStringLiteral("Splash"), m_picSplash);
    catalogue::SetGUID();
    m_tmrSplash->start();
}

bool frmSplash::eventFilter(QObject *watched, QEvent *event)
{
    // The flag makes the signal fire only on the first paint; later repaints pass by.
    if (watched == m_picSplash && event->type() == QEvent::Paint && !m_pictureShown) {
        m_pictureShown = true;
        Q_EMIT pictureShown();
    }
    // The base result is returned, so the paint itself is never swallowed.
    return QWidget::eventFilter(watched, event);
}

void frmSplash::tmrSplash_Timer()
{
    ++m_intSplashTicks;
    // finish() stops the timer, so no tick comes after the third.
    if (m_intSplashTicks >= splashTicks)
        finish();
}

void frmSplash::picSplash_Click()
{
    // Without the switch a click is ignored and the splash waits for the ticks.
    if (m_bCommandSwitch)
        finish();
}

void frmSplash::finish()
{
    // Guards against a second finish, for instance a click arriving in the same moment as the last
    // tick.
    if (!m_tmrSplash->isActive())
        return;
    m_tmrSplash->stop();
    hide();
    Q_EMIT finished();
}

} // namespace bw::shell
