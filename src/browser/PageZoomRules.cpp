/*
 * Moves a zoom factor up or down a fixed list of steps, and keeps a chosen factor for each
 * lowercased host.
 */
#include "browser/PageZoomRules.h"

#include <algorithm>
#include <array>

namespace bw::browser {

namespace {

constexpr std::array zoomSteps {0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                1.25, 1.5,  1.75, 2.0, 2.5, 3.0, 4.0, 5.0};
// Factors read back from the engine are not exact: this close counts as the step.
constexpr double sameStep = 0.005;

} // namespace

double nextZoomStep(double factor)
{
    // Example: from 1.003, the first step above 1.008 is 1.1; from 1.3 it is 1.5; from 5.0 or
    // more, no step is found and 5.0 is returned.
    const auto above = std::find_if(zoomSteps.begin(), zoomSteps.end(),
                                    [factor](double step) { return step > factor + sameStep; });
    return above == zoomSteps.end() ? zoomSteps.back() : *above;
}

double previousZoomStep(double factor)
{
    // The search runs from the top: from 1.1, the first step below 1.095 is 1.0. When no step lies
    // below, the lowest step, 0.25, is returned.
    const auto below = std::find_if(zoomSteps.rbegin(), zoomSteps.rend(),
                                    [factor](double step) { return step < factor - sameStep; });
    return below == zoomSteps.rend() ? zoomSteps.front() : *below;
}

double ZoomMemory::factorFor(const QUrl &url) const
{
    return m_factors.value(url.host().toLower(), 1.0);
}

void ZoomMemory::remember(const QUrl &url, double factor)
{
    m_factors.insert(url.host().toLower(), factor);
}

} // namespace bw::browser
