#pragma once

#include <QString>

namespace bw::update {

// Posts the form data (application/x-www-form-urlencoded) to the address and
// returns the reply as text, whatever its Content-Type. Network failures give "";
// an error raised on the way gives "Error: <number> - <description>".
QString PostRequest(const QString &address, const QString &formData);

} // namespace bw::update
