#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

class QWebEnginePage;

namespace bw::browser {

// Loads url into the page: a POST with postData as its body when given, with the
// header lines of headers (see headerLines).
void loadRequest(QWebEnginePage &page, const QUrl &url, const std::optional<QByteArray> &postData,
                 const QString &headers);

} // namespace bw::browser
