#pragma once

#include <QString>

namespace bw::search {

// The header sent with every site search request.
inline const QString searchRequestHeaders = QStringLiteral("Content-Type: application/x-www-form-urlencoded\r\n");

// The trimmed term as application/x-www-form-urlencoded UTF-8: letters, digits and
// "*-._" stay, a blank becomes "+", every other byte "%XX".
QString encodeSearchTerm(const QString &term);

// Replaces every placeholder, in any letter case, by the encoded term.
QString fillPlaceholder(const QString &templateText, const QString &encodedTerm);

} // namespace bw::search
