#pragma once

#include <QByteArray>
#include <QString>

// A result page of a download site for one title: a header, a search box, twenty
// listed programs, a footer, and a script that ticks once a second, as the counters
// and rotating banners of such sites do.
inline QByteArray resultPage(const QString &host, const QString &term)
{
    QByteArray rows;
    for (int row = 1; row <= 20; ++row) {
        rows += QStringLiteral("<li class=\"hit\"><a href=\"/program/%1\">%2 %1</a> <span class=\"ver\">v%1.0.%3</span>"
                               "<p>%2 %1 is a small program for everyday work: notes, lists and files, with "
                               "a clear window and quick keys. Free to try.</p><span class=\"size\">%4 MB</span></li>\n")
                    .arg(row)
                    .arg(row == 1 ? term.toHtmlEscaped() : QStringLiteral("Other Tool"))
                    .arg(row * 7 % 10)
                    .arg(row * 3 % 40 + 1)
                    .toUtf8();
    }
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Search results for " + term.toHtmlEscaped().toUtf8()
        + " - " + host.toUtf8()
        + "</title><style>body{font-family:sans-serif;margin:0}header,footer{background:#246;color:#fff;padding:8px}"
          "li.hit{margin:6px 0;padding:6px;border-bottom:1px solid #ccc}.ver,.size{color:#666;font-size:small}"
          "</style></head><body><header><h1>"
        + host.toUtf8()
        + " downloads</h1><form action=\"/find\"><input name=\"q\"><button>Search</button></form></header>"
          "<main><h2>Results</h2><ol>\n"
        + rows
        + "</ol></main><footer>Updated <span id=\"clock\"></span></footer><script>"
          "setInterval(function(){document.getElementById('clock').textContent=new Date().toLocaleTimeString();},1000);"
          "</script></body></html>";
}
