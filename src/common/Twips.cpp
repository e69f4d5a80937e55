/*
 * Converts twips to pixels. The pure form takes the dots per inch; the screen form reads them from
 * the primary screen, and reports an error and returns 0 when there is none.
 */
#include "common/Twips.h"

#include "common/Prompt.h"
#include "common/ProgramInfo.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace bw {

namespace {

// The number the platform gives a missing object.
constexpr int objectNotSet = 91;

} // namespace

int twipsToPixels(double twips, double dotsPerInch)
{
    // 1440 twips at 96 dpi gives 96 pixels, and 15 twips at 96 dpi gives 1.
    return static_cast<int>(std::lround(twips / twipsPerInch * dotsPerInch));
}

int TwipsToPixels(double twips, bool vertical)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        // The caption is the product name followed by error number 91.
        showMessage(QStringLiteral("There is no screen to measure."),
                    program::productName + QStringLiteral(" - Error: ") + QString::number(objectNotSet),
                    Prompt::Icon::Critical);
        return 0;
    }
    // Vertical lengths use the Y resolution and horizontal lengths the X resolution.
    return twipsToPixels(twips, vertical ? screen->logicalDotsPerInchY() : screen->logicalDotsPerInchX());
}

} // namespace bw
