/*
 * Plain, stateless functions that name downloads and word their progress.
 */
#include "browser/DownloadRules.h"

#include <QLocale>
#include <QRegularExpression>

namespace bw::browser {

namespace {
constexpr qsizetype fileNameLimit = 200;
}

QString safeFileName(const QString &text, const QString &stem)
{
    // Backslash, slash, colon, the characters * ? " < > |, and control characters 0 to 31 each
    // become an underscore.
    static const QRegularExpression unfit(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString name = text.trimmed();
    name.replace(unfit, QStringLiteral("_"));
    // The name is trimmed again after the cut, so a cut that ends in blanks leaves none.
    name = name.left(fileNameLimit).trimmed();
    // For example, "" becomes "download" and ".bashrc" becomes "download.bashrc".
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(stem);
    return name;
}

QString downloadFileName(const QString &suggested)
{
    return safeFileName(suggested, QStringLiteral("download"));
}

QString downloadProgressText(const QString &name, qint64 received, qint64 total)
{
    if (total > 0)
        return QStringLiteral("%1: %2%")
            .arg(name, QString::number(qBound(qint64(0), received * 100 / total, qint64(100))));
    return QStringLiteral("%1: %2").arg(name, QLocale().formattedDataSize(qMax<qint64>(0, received)));
}

} // namespace bw::browser
