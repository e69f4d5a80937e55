#include "verdicts/SiteHints.h"

#include "common/AppError.h"
#include "common/AppPaths.h"
#include "common/ErrorLog.h"

#include <QFile>

namespace bw::verdicts {

namespace {

QString hostKey(QString host)
{
    host = host.trimmed().toLower();
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    return host;
}

} // namespace

QString siteHintsPath()
{
    return paths::shippedFile(siteHintsFileName);
}

SiteHintsTable SiteHintsTable::parse(const QString &text)
{
    SiteHintsTable table;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The line is copied so a trailing "\r" can be chopped, and files with CRLF endings parse the
    // same.
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The "#" check is on the untrimmed line, so an indented "#" line is not skipped.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1String("Host\t")))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        const QString host = hostKey(fields.value(0));
        // Lines with too many fields are dropped whole; fewer fields are fine, as value() gives an
        // empty text for each one missing.
        if (host.isEmpty() || fields.size() > 4)
            continue;
        QStringList titles;
        for (const QString &title : fields.value(3).split(QLatin1Char('|'))) {
            if (!title.trimmed().isEmpty())
                titles << title.trimmed();
        }
        // When a host appears on two lines, the later one wins, since insert replaces.
        table.m_byHost.insert(host, {fields.value(1).trimmed(), fields.value(2).trimmed(), titles});
    }
    return table;
}

SiteHintsTable SiteHintsTable::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        LogOnly(AppError(1, QStringLiteral("The site hints could not be read: ") + path, QStringLiteral("SiteHints")),
                QStringLiteral("SiteHintsTable::load"));
        return {};
    }
    return parse(QString::fromUtf8(file.readAll()));
}

SiteHints SiteHintsTable::forAddress(const QUrl &address) const
{
    // An unknown host gets a default SiteHints with every field empty.
    return m_byHost.value(hostKey(address.host()));
}

} // namespace bw::verdicts
