#pragma once

#include "ServerCatalogue.h"

#include <QString>

#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace bw::updateserver {

// The catalogue folder as last read, shared by the replies until one of its files
// changes (time, size or the file itself); then the next request reads it again,
// so the folder can be edited while the server runs. Safe to call from any thread.
class CatalogueFolder
{
public:
    // `report` is told each refusal of a reading, once while it stays the same.
    CatalogueFolder(QString folder, QString publicUrl, std::function<void(const QString &)> report = {});

    std::shared_ptr<const ServerCatalogue> current();

private:
    struct FileState
    {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified {};
        timespec changed {};

        bool operator==(const FileState &other) const;
    };

    static std::vector<FileState> statesOf(const QStringList &files);
    bool unchanged() const;

    const QString m_folder;
    const QString m_publicUrl;
    const std::function<void(const QString &)> m_report;
    std::mutex m_mutex;
    std::shared_ptr<const ServerCatalogue> m_catalogue;
    std::vector<FileState> m_states;
    bool m_settled = false;
};

} // namespace bw::updateserver
