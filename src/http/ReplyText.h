#pragma once

#include <QByteArray>
#include <QString>

namespace bw::http {

// A reply body as text: UTF-8 when it is valid UTF-8, otherwise one character per
// byte (Latin-1), so that no byte of an old single-byte reply is lost.
QString replyText(const QByteArray &body);

} // namespace bw::http
