#include "CatalogueFolder.h"

#include <sys/stat.h>

#include <utility>

namespace bw::updateserver {

namespace {

// A file changed this close to its reading may change again within the same tick
// of the file system's clock and keep its time and size; until that is past, the
// folder is read again for every request.
constexpr time_t settleSeconds = 1;

bool sameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

timespec now()
{
    timespec when {};
    clock_gettime(CLOCK_REALTIME, &when);
    return when;
}

} // namespace

bool CatalogueFolder::FileState::operator==(const FileState &other) const
{
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size
        && sameTime(modified, other.modified) && sameTime(changed, other.changed);
}

CatalogueFolder::CatalogueFolder(QString folder, QString publicUrl, std::function<void(const QString &)> report)
    : m_folder(std::move(folder))
    , m_publicUrl(std::move(publicUrl))
    , m_report(std::move(report))
{
}

std::vector<CatalogueFolder::FileState> CatalogueFolder::statesOf(const QStringList &files)
{
    std::vector<FileState> states;
    for (const QString &file : files) {
        FileState state;
        struct stat info {};
        if (::stat(file.toLocal8Bit().constData(), &info) == 0) {
            state = {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
        }
        states.push_back(state);
    }
    return states;
}

bool CatalogueFolder::unchanged() const
{
    return m_catalogue && m_settled && statesOf(m_catalogue->files()) == m_states;
}

std::shared_ptr<const ServerCatalogue> CatalogueFolder::current()
{
    const std::lock_guard lock(m_mutex);
    if (unchanged())
        return m_catalogue;
    const timespec readAt = now();
    const std::shared_ptr<const ServerCatalogue> previous =
        std::exchange(m_catalogue, ServerCatalogue::read(m_folder, m_publicUrl));
    if (m_report && (!previous || previous->refusals() != m_catalogue->refusals())) {
        for (const QString &refusal : m_catalogue->refusals())
            m_report(refusal);
    }
    // Taken after the reading: a change in between shows as a recent change time.
    m_states = statesOf(m_catalogue->files());
    m_settled = true;
    for (const FileState &state : m_states) {
        if (state.exists && state.changed.tv_sec >= readAt.tv_sec - settleSeconds)
            m_settled = false;
    }
    return m_catalogue;
}

} // namespace bw::updateserver
