#pragma once

class QWidget;

// Twips and pixels on the screen a widget is on, through its logical dots per inch.
namespace bw::shell {

double dotsPerInch(const QWidget &widget, bool vertical);
int toPixels(const QWidget &widget, int twips, bool vertical = false);
int toTwips(const QWidget &widget, int pixels, bool vertical = false);

} // namespace bw::shell
