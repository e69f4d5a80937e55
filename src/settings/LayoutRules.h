#pragma once

#include <QRect>
#include <QSize>

// The arithmetic of the main window's layout. Lengths are in twips (1440 per
// inch) unless a name says pixels; the window converts with the screen's logical
// dots per inch.
namespace bw::layout {

inline constexpr int normalWidthTwips = 10800;
inline constexpr int normalHeightTwips = 8000;
inline constexpr int dividerWidthTwips = 30;
inline constexpr int progressPanelWidthTwips = 600;

// Whole twips per pixel at a number of dots per inch, as the screen reports it
// (15 at 96 dpi).
int twipsPerPixel(double dotsPerInch);

// Every resize puts the site list back to a fifth of the inner width, whatever
// width a dragged divider gave it.
int listWidthAfterResize(int innerWidth);

struct DividerLimits
{
    int minLeft = 0;
    int rightMargin = 0;
};

// The divider stays right of 343 twips and its right edge at or before the width
// of the site list's shown columns + 374, so that a list dragged wide shows every
// column it has: the site names and their verdicts.
DividerLimits dividerLimits(int innerWidth, int shownColumnsWidth);

// Where a dragged divider (dividerWidthTwips wide) may come to rest: its left edge
// held within the limits; the right-hand limit wins when the window is too narrow
// for both.
int clampDividerLeft(int left, int innerWidth, const DividerLimits &limits);

// The logo sits at the top right with a 40-twip margin.
int logoLeft(int innerWidth, int logoWidth);

// The banner frame's left edge: centred in the space right of the search button
// while that button ends well left of the window's centre line, otherwise just
// right of the button.
int bannerFrameLeft(int searchButtonRight, int innerWidth, int frameWidth);

// The banner frame is the banner with a 14-twip border all round.
inline constexpr int bannerBorderTwips = 14;

// Screens smaller than 800 x 600 pixels in both directions always show the window
// maximised.
bool forcesMaximised(const QSize &screenPixels);

// The smallest main window: 10800 x 8000 twips in whole pixels.
QSize minimumWindowPixels(double dpiX, double dpiY);

// A width x height twips rectangle centred on the screen, in pixels, rounded to
// the nearest pixel with ties to even; the restored size of a maximised window.
QRect centredNormalGeometry(const QSize &screenPixels, double dpiX, double dpiY, int widthTwips, int heightTwips);

} // namespace bw::layout
