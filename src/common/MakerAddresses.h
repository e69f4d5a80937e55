#pragma once

#include <QString>

// Every web address of the maker lives here, so that moving the maker's site, or a
// packager's own copy of it, is a change in one file. Links to these pages are
// always offered: a page that does not answer is the desktop browser's to report.
namespace bw::maker {

inline const QString homePage = QStringLiteral("https://www.thornvale.example/");
// What a click on the default banner opens; "<GUID>" becomes the installation GUID.
inline const QString bannerLink = QStringLiteral("https://www.thornvale.example/brambleworx/banner.html?GID=<GUID>");
inline const QString commentsPage = QStringLiteral("https://www.thornvale.example/brambleworx/comments.html");
inline const QString supportMail = QStringLiteral("support@thornvale.example");

// The Useful links menu: three pages of the maker's, an outside site of articles
// for software authors, and a page about the maker.
inline const QString padValidationPage = QStringLiteral("https://www.thornvale.example/pad_validate.html");
inline const QString articlesSiteName = QStringLiteral("Shareware Bulletin");
inline const QString articlesSite = QStringLiteral("https://www.sharewarebulletin.example/");
inline const QString padInformationPage = QStringLiteral("https://www.thornvale.example/help/pad.html");
inline const QString faqPage = QStringLiteral("https://www.thornvale.example/faq.html");
inline const QString aboutPage = QStringLiteral("https://www.thornvale.example/about.html");

// The update server, and the paths it answers at: the program falls back to them
// when the catalogue holds no address of its own, the default catalogue ships them,
// and the reference update server answers there, so that running it at this host
// needs no other change.
inline const QString updateServer = QStringLiteral("https://update.thornvale.example");
inline const QString updateSitesPath = QStringLiteral("/brambleworx2/update_urls.asp");
inline const QString updateDatabasePath = QStringLiteral("/brambleworx2/update_db.asp");
inline const QString updateImagesPath = QStringLiteral("/brambleworx2/Update_IMG.asp");
inline const QString thankYouPath = QStringLiteral("/brambleworx2/thankyou.asp");

inline const QString updateSites = updateServer + updateSitesPath;
inline const QString updateDatabase = updateServer + updateDatabasePath;
inline const QString updateImages = updateServer + updateImagesPath;
// Shown after an image update when the server names no page of its own; the
// program version follows "VER=".
inline const QString thankYouPage = updateServer + thankYouPath + QStringLiteral("?VER=");

} // namespace bw::maker
