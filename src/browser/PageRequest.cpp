#include "browser/PageRequest.h"

#include "browser/BrowserRules.h"

#include <QWebEngineHttpRequest>
#include <QWebEnginePage>

namespace bw::browser {

void loadRequest(QWebEnginePage &page, const QUrl &url, const std::optional<QByteArray> &postData,
                 const QString &headers)
{
    QWebEngineHttpRequest request(url);
    if (postData)
        request.setMethod(QWebEngineHttpRequest::Post);
    for (const auto &[name, value] : headerLines(headers))
        request.setHeader(name, value);
    // The body goes last: a request copied after setPostData loses it.
    if (postData)
        request.setPostData(*postData);
    page.load(request);
}

} // namespace bw::browser
