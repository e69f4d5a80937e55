#pragma once

namespace bw {

inline constexpr double twipsPerInch = 1440.0;

// twips / 1440 x dots per inch, rounded to the nearest pixel.
int twipsToPixels(double twips, double dotsPerInch);

// Pixels on the primary screen, through its logical dots per inch (vertical or
// horizontal). Without a screen to measure, the error is shown and the result is 0.
int TwipsToPixels(double twips, bool vertical);

} // namespace bw
