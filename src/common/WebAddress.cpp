#include "common/WebAddress.h"

namespace bw {

bool isWebAddress(const QString &address)
{
    return address.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
        || address.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

} // namespace bw
