#include "settings/RegistryStore.h"

#include "common/AppError.h"
#include "common/AppPaths.h"
#include "common/ProgramInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSaveFile>

namespace bw::registry {

namespace {

const QChar separator = u'\\';

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// The settings as stored; an empty object when the file is missing or unreadable.
QJsonObject loadStore(const QString &file, bool *damaged = nullptr)
{
    QFile input(file);
    if (damaged)
        *damaged = false;
    if (!input.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(input.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        if (damaged)
            *damaged = true;
        return {};
    }
    return document.object();
}

bool saveStore(const QString &file, const QJsonObject &store)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile output(file);
    if (!output.open(QIODevice::WriteOnly))
        return false;
    const QByteArray content = QJsonDocument(store).toJson(QJsonDocument::Indented);
    // A short write (a full disk) must not be committed over the good file.
    if (output.write(content) != content.size() || !output.flush()) {
        output.cancelWriting();
        return false;
    }
    return output.commit();
}

} // namespace

std::optional<QString> ReadRegValue(const QString &root, const QString &subKeyPath, const QString &valueName)
{
    const QJsonObject key = loadStore(paths::settingsFile()).value(root + separator + subKeyPath).toObject();
    const QJsonValue value = key.value(valueName);
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString();
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

void WriteRegValue(const QString &root, const QString &subKeyPath, const QString &valueName, const QString &text)
{
    // A write reads the whole file and replaces it: two writers at once (the
    // update steps run on a thread of their own) would lose one another's value.
    static QMutex writing;
    const QMutexLocker locked(&writing);
    const QString file = paths::settingsFile();
    bool damaged = false;
    QJsonObject store = loadStore(file, &damaged);
    if (damaged) {
        // Keep the unreadable file for the user rather than overwrite it unseen.
        QFile::remove(file + QStringLiteral(".damaged"));
        if (!QFile::rename(file, file + QStringLiteral(".damaged")))
            return;
    }

    QString path = root;
    for (const QString &part : subKeyPath.split(separator, Qt::SkipEmptyParts)) {
        path += separator + part;
        if (!store.contains(path))
            store.insert(path, QJsonObject());
    }
    QJsonObject key = store.value(path).toObject();
    key.insert(valueName, text);
    store.insert(path, key);
    saveStore(file, store);
}

QString settingsKeyPath(const QString &appName, const QString &section)
{
    return QStringLiteral("SOFTWARE\\") + program::makerName + separator + appName + separator + section;
}

QString GetRegSetting(const QString &appName, const QString &section, const QString &key, const QString &defaultValue)
{
    if (isBlank(appName) || isBlank(section) || isBlank(key))
        return defaultValue;
    const std::optional<QString> stored = ReadRegValue(localMachine, settingsKeyPath(appName, section), key);
    if (!stored || isBlank(*stored))
        return defaultValue;
    return *stored;
}

void SaveRegSetting(const QString &appName, const QString &section, const QString &key, const QString &value)
{
    if (isBlank(appName) || isBlank(section) || isBlank(key)) {
        throw AppError(AppError::fromHex(0x80040201), QStringLiteral("One or more parameters were missing information."),
                       QStringLiteral("basRegistry.SaveRegSetting"));
    }
    WriteRegValue(localMachine, settingsKeyPath(appName, section), key, value);
}

QString GetSetting(const QString &key, const QString &defaultValue)
{
    return GetRegSetting(program::productName, settingsSection, key, defaultValue);
}

void SaveSetting(const QString &key, const QString &value)
{
    SaveRegSetting(program::productName, settingsSection, key, value);
}

} // namespace bw::registry
