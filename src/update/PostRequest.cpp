/*
 * Posts through the HTTP wrapper in a fixed order: start, connect, open request, add headers,
 * send. The reply text is read only when adding the headers and sending both succeed. Disconnect
 * and stop run on every path, including after an AppError has been caught into its error text.
 */
#include "update/PostRequest.h"

#include "http/HTTP.h"

namespace bw::update {

QString PostRequest(const QString &address, const QString &formData)
{
    HTTP http;
    QString reply;
    try {
        http.InternetStart();
        http.Connect(address);
        http.setRaiseInternetAPIErrors(false);
        http.OpenRequest(HTTP::verbPost);
        const QString headers = http.HTTPPostHeaders();
        if (http.AddHeaders(headers, HTTP::addHeader) && http.SendRequest(formData))
            reply = http.Text();
    } catch (const AppError &error) {
        reply = QStringLiteral("Error: %1 - %2").arg(QString::number(error.number()), error.description());
    }
    http.Disconnect();
    http.InternetStop();
    return reply;
}

} // namespace bw::update
