/*
 * Draws a 16-pixel circle whose colour comes from the verdict, to be used as an icon. The Pending
 * case breaks out of the colour switch to light grey, and the painter draws it as an unfilled
 * ring.
 */
#include "verdicts/VerdictIcon.h"

#include <QPainter>
#include <QPixmap>

namespace bw::verdicts {

namespace {

QColor verdictColour(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Listed:
        return QColor(34, 139, 34);
    case Verdict::NotListed:
        return QColor(128, 128, 128);
    case Verdict::Blocked:
        return QColor(230, 126, 0);
    case Verdict::Error:
        return QColor(200, 30, 30);
    case Verdict::Unknown:
        return QColor(60, 100, 200);
    case Verdict::Pending:
        break;
    }
    // Pending, and any value the switch does not name, gets light grey.
    return QColor(180, 180, 180);
}

} // namespace

QIcon verdictIcon(Verdict verdict)
{
    constexpr int side = 16;
    QPixmap mark(side, side);
    // A transparent background lets only the circle show where the icon is drawn.
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = verdictColour(verdict);
    // darker(130) divides the colour's brightness by 1.3, giving an outline a little deeper than
    // the fill.
    painter.setPen(QPen(colour.darker(130), 1.5));
    // A page still loading gets a ring, every decision a filled dot.
    painter.setBrush(verdict == Verdict::Pending ? QBrush(Qt::NoBrush) : QBrush(colour));
    // A 2-pixel margin on each side leaves a 12-pixel circle, with room for the 1.5-pixel pen.
    painter.drawEllipse(QRectF(2, 2, side - 4, side - 4));
    return QIcon(mark);
}

} // namespace bw::verdicts
