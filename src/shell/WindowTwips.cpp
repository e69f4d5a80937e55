/*
 * Converts between twips and pixels through the logical dots per inch of the screen the widget is
 * on, using the vertical resolution for heights and the horizontal one otherwise.
 */
#include "shell/WindowTwips.h"

#include "common/Twips.h"
#include "settings/LayoutRules.h"

#include <QScreen>
#include <QWidget>

namespace bw::shell {

double dotsPerInch(const QWidget &widget, bool vertical)
{
    const QScreen *screen = widget.screen();
    return vertical ? screen->logicalDotsPerInchY() : screen->logicalDotsPerInchX();
}

int toPixels(const QWidget &widget, int twips, bool vertical)
{
    return twipsToPixels(twips, dotsPerInch(widget, vertical));
}

int toTwips(const QWidget &widget, int pixels, bool vertical)
{
    return pixels * layout::twipsPerPixel(dotsPerInch(widget, vertical));
}

} // namespace bw::shell
