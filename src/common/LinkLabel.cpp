/*
 * A label that behaves like a link: it underlines itself and emits hovered while the pointer is
 * over it, and emits clicked when the left button is released inside it.
 */
#include "common/LinkLabel.h"

#include <QMouseEvent>

namespace bw {

LinkLabel::LinkLabel(QWidget *parent)
    : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    setUnderlined(true);
    Q_EMIT hovered(true);
}

void LinkLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    setUnderlined(false);
    Q_EMIT hovered(false);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // A release outside the label's rectangle is not a click, so pressing and dragging off the
    // label cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
        setUnderlined(false);
    }
}

void LinkLabel::setUnderlined(bool underlined)
{
    // The current font is copied, so only its underline changes and its family and size stay.
    QFont underlinedFont = font();
    underlinedFont.setUnderline(underlined);
    setFont(underlinedFont);
}

} // namespace bw
