/*
 * Keeps the settings as one JSON object whose keys are full key paths (root, backslash, subkey
 * path) and whose values are objects of text values. One CachedStore, made on first use and
 * guarded by a mutex, holds the parsed object; each read and write first compares the file's stat
 * stamp and reloads only when the path or stamp changed. A write saves at once unless a WriteBatch
 * is alive, in which case the last batch to end saves. The public functions build the program's
 * key path and default or reject blank names.
 */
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

#include <sys/stat.h>

#include <utility>

namespace bw::registry {

namespace {

const QChar separator = u'\\';

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// What tells one version of the settings file from another without reading it.
struct FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};

    // A file that cannot be stat'ed gives the default stamp with exists false, so two missing
    // files compare equal and a missing file is not reloaded on every call.
    static FileStamp of(const QString &file)
    {
        struct stat info {};
        if (::stat(QFile::encodeName(file).constData(), &info) != 0)
            return {};
        return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
    }

    bool operator==(const FileStamp &other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size
            && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

// The settings as last read or written, so that a run reads the file once and a
// save writes it once. A file changed from outside since is read again.
class CachedStore
{
public:
    // Runs use(store) on the settings of the file as they are now.
    template<typename Use>
    auto read(Use use)
    {
        const QMutexLocker lock(&m_mutex);
        refresh();
        return use(std::as_const(m_store));
    }

    // Changes the settings through change(store) and writes them, or leaves the
    // writing to the end of the running batch.
    template<typename Change>
    void write(Change change)
    {
        const QMutexLocker lock(&m_mutex);
        refresh();
        // If the rename fails, the change is dropped. After it succeeds, the stamp is that of the
        // now missing file, so the next refresh keeps the empty object the change goes into.
        if (m_damaged) {
            // Keep the unreadable file for the user rather than overwrite it unseen.
            QFile::remove(m_file + QStringLiteral(".damaged"));
            if (!QFile::rename(m_file, m_file + QStringLiteral(".damaged")))
                return;
            m_damaged = false;
            m_stamp = FileStamp::of(m_file);
        }
        change(m_store);
        m_unsaved = true;
        // Inside a batch, the change stays in memory with m_unsaved set, and endBatch saves it.
        if (m_batchDepth == 0)
            save();
    }

    void beginBatch()
    {
        const QMutexLocker lock(&m_mutex);
        ++m_batchDepth;
    }

    void endBatch()
    {
        const QMutexLocker lock(&m_mutex);
        // Nested batches save only when the outermost one ends, and only if some write happened in
        // between.
        if (--m_batchDepth == 0 && m_unsaved)
            save();
    }

private:
    void refresh()
    {
        const QString file = paths::settingsFile();
        const FileStamp stamp = FileStamp::of(file);
        // Reloads when the settings path changed or the file's device, inode, size or modification
        // time differs from the last read or write.
        if (m_loaded && file == m_file && stamp == m_stamp)
            return;
        m_file = file;
        m_stamp = stamp;
        // A reload replaces any changes held in memory but not yet saved.
        m_store = load(file, m_damaged);
        m_loaded = true;
    }

    // The settings as stored; an empty object when the file is missing or unreadable.
    static QJsonObject load(const QString &file, bool &damaged)
    {
        damaged = false;
        QFile input(file);
        if (!input.open(QIODevice::ReadOnly))
            return {};
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(input.readAll(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            damaged = true;
            return {};
        }
        return document.object();
    }

    void save()
    {
        // Cleared before the attempt, so a failed save is not retried by a later endBatch.
        m_unsaved = false;
        // On failure, m_loaded is cleared, so the next call rereads the file and the change held
        // in memory is lost.
        if (saveStore(m_file, m_store))
            m_stamp = FileStamp::of(m_file);
        else
            m_loaded = false; // the file stays as it was: read it again
    }

    static bool saveStore(const QString &file, const QJsonObject &store)
    {
        // Creates the folder if missing. QSaveFile writes to a temporary file that commit puts in
        // place, so the old file survives any failure before commit.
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

    QMutex m_mutex;
    bool m_loaded = false;
    QString m_file;
    FileStamp m_stamp;
    QJsonObject m_store;
    bool m_damaged = false;
    int m_batchDepth = 0;
    bool m_unsaved = false;
};

CachedStore &cachedStore()
{
    // C++ constructs a function-local static once, on first use, with thread-safe initialisation.
    static CachedStore store;
    return store;
}

} // namespace

WriteBatch::WriteBatch()
{
    cachedStore().beginBatch();
}

WriteBatch::~WriteBatch()
{
    cachedStore().endBatch();
}

std::optional<QString> ReadRegValue(const QString &root, const QString &subKeyPath, const QString &valueName)
{
    // The key is root, a backslash and subKeyPath exactly as given, looked up under the store's
    // lock.
    const QJsonValue value = cachedStore().read([&](const QJsonObject &store) {
        return store.value(root + separator + subKeyPath).toObject().value(valueName);
    });
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString();
    // Text such as "abc", NUL, "def" reads as "abc".
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

void WriteRegValue(const QString &root, const QString &subKeyPath, const QString &valueName, const QString &text)
{
    cachedStore().write([&](QJsonObject &store) {
        QString path = root;
        // Each prefix gets a key object of its own: "A\B" under root R creates "R\A" and "R\A\B"
        // if missing. Empty parts are skipped, so a doubled backslash writes to the same path.
        for (const QString &part : subKeyPath.split(separator, Qt::SkipEmptyParts)) {
            path += separator + part;
            if (!store.contains(path))
                store.insert(path, QJsonObject());
        }
        // The key is a JSON value, so its object is taken out, changed and inserted back.
        QJsonObject key = store.value(path).toObject();
        key.insert(valueName, text);
        store.insert(path, key);
    });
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
    // A stored text of spaces only also gives defaultValue.
    if (!stored || isBlank(*stored))
        return defaultValue;
    return *stored;
}

void SaveRegSetting(const QString &appName, const QString &section, const QString &key, const QString &value)
{
    if (isBlank(appName) || isBlank(section) || isBlank(key)) {
        // The check comes before any write, so nothing is stored.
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
