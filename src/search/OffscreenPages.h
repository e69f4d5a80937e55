#pragma once

#include "search/PageHost.h"

class QWebEngineProfile;

namespace bw::search {

// Pages of their own for a search without a window: never shown, each let go as
// soon as it is judged.
class OffscreenPages : public PageHost
{
    Q_OBJECT

public:
    // profile must outlive the pages.
    explicit OffscreenPages(QWebEngineProfile *profile, QObject *parent = nullptr);

    QWebEnginePage *openSearchPage(const RunSite &site, const QString &term) override;
    void pageJudged(QWebEnginePage *page) override;

private:
    QWebEngineProfile *m_profile;
};

} // namespace bw::search
