#pragma once

#include <QString>

namespace bw::shell {

// The address the first tab, the New Home entry and F2 start from: configured (the
// StartPage setting) when it is a web address, otherwise the page shipped at
// shippedPage, which works offline. The installation GUID follows "GID=", added as
// a query item when the address does not end in it.
QString startPageAddress(const QString &configured, const QString &shippedPage, const QString &guid);

} // namespace bw::shell
