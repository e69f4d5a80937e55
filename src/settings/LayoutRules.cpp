/*
 * Pure layout arithmetic with no shared state: each function turns lengths in twips or pixels into
 * a position or size. Rounding goes through roundEven, so halves land on the even neighbour,
 * except minimumWindowPixels, which truncates by integer division.
 */
#include "settings/LayoutRules.h"

#include "common/Twips.h"

#include <algorithm>
#include <cmath>

namespace bw::layout {

namespace {

constexpr int dividerMinLeft = 343;
constexpr int dividerColumnAllowance = 374;
constexpr int logoMargin = 40;
constexpr int bannerCentringAllowance = 1000;
constexpr int bannerGap = 45;

// Nearest whole number, halves to the even one.
int roundEven(double value)
{
    // std::nearbyint uses the current rounding mode, which by default rounds to nearest with ties
    // to even: 2.5 gives 2, 3.5 gives 4.
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

int twipsPerPixel(double dotsPerInch)
{
    // At 96 dpi, 1440 / 96 gives 15; at 120 dpi, 12. A dpi of 0 or less gives 15, and above 2880
    // dpi the quotient rounds to 0, so max keeps it at 1 and callers never divide by zero.
    return dotsPerInch > 0 ? std::max(1, roundEven(twipsPerInch / dotsPerInch)) : 15;
}

int listWidthAfterResize(int innerWidth)
{
    return roundEven(innerWidth * 0.2);
}

DividerLimits dividerLimits(int innerWidth, int shownColumnsWidth)
{
    return {dividerMinLeft, innerWidth - shownColumnsWidth - dividerColumnAllowance};
}

int clampDividerLeft(int left, int innerWidth, const DividerLimits &limits)
{
    if (left < limits.minLeft)
        left = limits.minLeft;
    // Checked after the left limit, so the right-hand limit wins: with innerWidth 10000 and
    // rightMargin 2000, a left of 8000 becomes 7970.
    if (left + dividerWidthTwips + limits.rightMargin >= innerWidth)
        left = innerWidth - dividerWidthTwips - limits.rightMargin;
    return left;
}

int logoLeft(int innerWidth, int logoWidth)
{
    return innerWidth - (logoWidth + logoMargin);
}

int bannerFrameLeft(int searchButtonRight, int innerWidth, int frameWidth)
{
    const double centred = innerWidth / 2.0 - frameWidth / 2.0;
    // Example: innerWidth 10000 and frameWidth 4000 give centred 3000. A button ending at 2000 is
    // below 4000, so the frame goes to 2000 + 4000 - 2000 = 4000; a button ending at 5000 gives
    // 5045.
    if (searchButtonRight < centred + bannerCentringAllowance)
        return roundEven(searchButtonRight + (innerWidth - searchButtonRight) / 2.0 - frameWidth / 2.0);
    return searchButtonRight + bannerGap;
}

bool forcesMaximised(const QSize &screenPixels)
{
    return screenPixels.width() < 800 && screenPixels.height() < 600;
}

QSize minimumWindowPixels(double dpiX, double dpiY)
{
    return {normalWidthTwips / twipsPerPixel(dpiX), normalHeightTwips / twipsPerPixel(dpiY)};
}

QRect centredNormalGeometry(const QSize &screenPixels, double dpiX, double dpiY, int widthTwips, int heightTwips)
{
    const double width = double(widthTwips) / twipsPerPixel(dpiX);
    const double height = double(heightTwips) / twipsPerPixel(dpiY);
    const int left = roundEven((screenPixels.width() - width) / 2);
    const int top = roundEven((screenPixels.height() - height) / 2);
    const int right = roundEven(width + left);
    const int bottom = roundEven(height + top);
    return QRect(left, top, right - left, bottom - top);
}

} // namespace bw::layout
