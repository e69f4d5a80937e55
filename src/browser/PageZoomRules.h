#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

namespace bw::browser {

// The zoom factors a page steps through, as Chromium offers them (25 % to 500 %).
// From a factor between two steps, the next step up or down from it; the ends stay.
double nextZoomStep(double factor);
double previousZoomStep(double factor);

// The zoom chosen for each site (host, letter case ignored) during this run; never
// saved. A site without a choice shows at 100 %.
class ZoomMemory
{
public:
    double factorFor(const QUrl &url) const;
    void remember(const QUrl &url, double factor);

private:
    QHash<QString, double> m_factors;
};

} // namespace bw::browser
