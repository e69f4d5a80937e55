/*
 * Decodes a reply body as UTF-8, or as one Latin-1 character per byte when UTF-8 decoding fails.
 */
#include "http/ReplyText.h"

#include <QStringDecoder>

namespace bw::http {

QString replyText(const QByteArray &body)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(body);
}

} // namespace bw::http
