#pragma once

#include <QString>
#include <QWebEngineDownloadRequest>

class QWebEnginePage;
class QWidget;

namespace bw::browser {

// The format a page is saved in, by the chosen file's extension: a web archive
// (one file with the page's pictures and styles) for .mht and .mhtml, otherwise
// the page's HTML alone.
QWebEngineDownloadRequest::SavePageFormat savePageFormat(const QString &filePath);

// A file name for a page title: the characters a file name cannot hold become "_",
// and ".html" follows; "page.html" when nothing is left.
QString pageFileName(const QString &title);

// "Save current window as": asks for a file with the Save As dialog, then saves the
// page there. The page is written beside the chosen file under a temporary name and
// takes the chosen name only once it is complete, so a failed save leaves nothing
// behind; it is reported in a message box captioned with the product name, and so
// is a page that closed while the dialog was open.
void SavePageAs(QWebEnginePage *page, QWidget *owner);

} // namespace bw::browser
