#pragma once

#include <QString>

// Every web address of the maker lives here, so that moving the maker's site is a
// change in one file. The reserved .example domain stands in for pages that do not
// exist yet.
namespace bw::maker {

inline const QString homePage = QStringLiteral("https://www.thornvale.example/");
inline const QString startPage = QStringLiteral("https://www.thornvale.example/brambleworx/start.html?GID=");
inline const QString helpPage = QStringLiteral("https://www.thornvale.example/brambleworx/help/catalogue.html");
// What a click on the default banner opens; "<GUID>" becomes the installation GUID.
inline const QString bannerLink = QStringLiteral("https://www.thornvale.example/brambleworx/banner.html?GID=<GUID>");
inline const QString commentsPage = QStringLiteral("https://www.thornvale.example/brambleworx/comments.html");
inline const QString supportMail = QStringLiteral("support@thornvale.example");

inline const QString updateSites = QStringLiteral("https://update.thornvale.example/brambleworx/sites.php");
inline const QString updateDatabase = QStringLiteral("https://update.thornvale.example/brambleworx/database.php");
inline const QString updateImages = QStringLiteral("https://update.thornvale.example/brambleworx/images.php");
// Shown after an image update when the server names no page of its own; the
// program version follows "VER=".
inline const QString thankYouPage = QStringLiteral("https://update.thornvale.example/brambleworx/thankyou.php?VER=");

} // namespace bw::maker
