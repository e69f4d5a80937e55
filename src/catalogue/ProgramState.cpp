/*
 * Holds the run-wide GUID and banner address in function-local statics, built on first use; each
 * getter returns a copy, each setter overwrites.
 */
#include "catalogue/ProgramState.h"

namespace bw::catalogue {

namespace {

QString &userGuid()
{
    static QString value;
    return value;
}

QString &bannerLink()
{
    static QString value;
    return value;
}

} // namespace

QString UserGUID()
{
    return userGuid();
}

void setUserGUID(const QString &guid)
{
    userGuid() = guid;
}

QString BannerLink()
{
    return bannerLink();
}

void setBannerLink(const QString &address)
{
    bannerLink() = address;
}

} // namespace bw::catalogue
