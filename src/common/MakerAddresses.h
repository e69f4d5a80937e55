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

// The Useful links menu: three pages of the maker's, an outside site of articles
// for software authors, and a page about the maker.
inline const QString padValidationPage = QStringLiteral("https://www.thornvale.example/pad_validate.html");
inline const QString articlesSiteName = QStringLiteral("Shareware Bulletin");
inline const QString articlesSite = QStringLiteral("https://www.sharewarebulletin.example/");
inline const QString padInformationPage = QStringLiteral("https://www.thornvale.example/help/pad.html");
inline const QString faqPage = QStringLiteral("https://www.thornvale.example/faq.html");
inline const QString aboutPage = QStringLiteral("https://www.thornvale.example/about.html");

inline const QString updateSites = QStringLiteral("https://update.thornvale.example/brambleworx/sites.php");
inline const QString updateDatabase = QStringLiteral("https://update.thornvale.example/brambleworx/database.php");
inline const QString updateImages = QStringLiteral("https://update.thornvale.example/brambleworx/images.php");
// Shown after an image update when the server names no page of its own; the
// program version follows "VER=".
inline const QString thankYouPage = QStringLiteral("https://update.thornvale.example/brambleworx/thankyou.php?VER=");

} // namespace bw::maker
