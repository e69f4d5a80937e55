/*
 * Stages writes under hidden unique names beside their target, then renames them over it.
 * asidePath() builds names such as ".report.txt.1a2b3c4d.part" in the target's folder from the
 * first eight hex digits of a fresh UUID. moveIntoPlace() renames, and falls back to
 * copy-then-rename when the part lies on another file system.
 */
#include "common/AsideFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <filesystem>

namespace bw {

namespace {

std::filesystem::path fsPath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

QString asidePath(const QString &target)
{
    const QFileInfo info(target);
    return info.absoluteDir().filePath(
        QStringLiteral(".%1.%2.part").arg(info.fileName(), QUuid::createUuid().toString(QUuid::Id128).left(8)));
}

QString moveIntoPlace(const QString &partPath, const QString &target)
{
    std::error_code error;
    std::filesystem::rename(fsPath(partPath), fsPath(target), error);
    // Only a cross-device rename gets the copy route; any other rename error is reported as it is.
    if (error == std::errc::cross_device_link) {
        const QString besideTarget = asidePath(target);
        error.clear();
        std::filesystem::copy_file(fsPath(partPath), fsPath(besideTarget), error);
        if (!error)
            std::filesystem::rename(fsPath(besideTarget), fsPath(target), error);
        if (error)
            QFile::remove(besideTarget);
    }
    // The part is removed in every case, success or failure, as the header promises.
    QFile::remove(partPath);
    return error ? QString::fromStdString(error.message()) : QString();
}

} // namespace bw
