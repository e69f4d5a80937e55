/*
 * Computes the Restore Default placement in twips from the screen's pixel size and twips per
 * pixel.
 */
#include "settings/WindowPlacement.h"

#include "settings/LayoutRules.h"
#include "settings/SettingsTable.h"

#include <cmath>

namespace bw::settings {

DefaultPlacement defaultPlacement(const QSize &screenPixels, int twipsPerPixelX, int twipsPerPixelY)
{
    if (layout::forcesMaximised(screenPixels))
        return {true, {}};
    const double screenWidth = double(screenPixels.width()) * twipsPerPixelX;
    const double screenHeight = double(screenPixels.height()) * twipsPerPixelY;
    // lround rounds halves away from zero. For 1920 x 1080 pixels at 15, left is 14400 - 5400 =
    // 9000 and top is 8100 - 4000 = 4100.
    const int left = int(std::lround(centredEdge(screenWidth, layout::normalWidthTwips)));
    const int top = int(std::lround(centredEdge(screenHeight, layout::normalHeightTwips)));
    return {false, QRect(left, top, layout::normalWidthTwips, layout::normalHeightTwips)};
}

} // namespace bw::settings
