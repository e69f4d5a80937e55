#pragma once

#include <QRect>
#include <QSize>

namespace bw::settings {

// Where "Restore Default Settings" puts the window: maximised on a screen below
// 800 x 600 pixels in both directions, otherwise a normal 10800 x 8000 twips
// window centred on the screen (geometry in twips).
struct DefaultPlacement
{
    bool maximised = false;
    QRect twips;
};
DefaultPlacement defaultPlacement(const QSize &screenPixels, int twipsPerPixelX, int twipsPerPixelY);

} // namespace bw::settings
