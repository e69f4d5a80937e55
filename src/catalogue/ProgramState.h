#pragma once

#include <QString>

// Values that live for the whole run and that several windows read: the
// installation GUID (sent with every update request, put into the start page and
// banner addresses) and the address a click on the banner opens.
namespace bw::catalogue {

// 38 characters with braces; empty until SetGUID has run.
QString UserGUID();
void setUserGUID(const QString &guid);

// Empty until GetImageFromDB has set it for the banner.
QString BannerLink();
void setBannerLink(const QString &address);

} // namespace bw::catalogue
