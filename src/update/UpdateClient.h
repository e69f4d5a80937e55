#pragma once

#include "update/UpdateProgress.h"

#include <QString>

#include <functional>

namespace bw::update {

// The three update steps, run in this order: UpdateSites, UpdateDatabase,
// UpdateImages. Each posts one request to the update server, checks the reply and
// applies it to the catalogue. A failure is logged (nothing is shown) and makes the
// step's result -1.
class UpdateClient
{
public:
    // useSamplePictures: store the sample pictures instead of the fetched ones (the
    // program's command-line switch).
    explicit UpdateClient(UpdateProgress *progress = nullptr, bool useSamplePictures = false);

    // Runs after the thank-you page went to a new tab; the main window brings its
    // last tab to the front.
    void setLastTabSelector(std::function<void()> selectLastTab) { m_selectLastTab = std::move(selectLastTab); }

    // 88 a new program version (its page handed to the default browser), 1 the
    // server addresses renewed, 0 nothing to do, -1 failure. Progress 5 to 20.
    long UpdateSites();
    // After UpdateSites returned 88: the new version's download page, and whether
    // the desktop took it. A page the desktop refused is logged.
    const QString &newVersionPage() const { return m_newVersionPage; }
    bool newVersionPageOpened() const { return m_newVersionPageOpened; }
    // The number of sites applied (0 or more), or -1. Progress 21 to 65.
    long UpdateDatabase();
    // 0 or -1. Progress 80 to 100; opens the thank-you page.
    long UpdateImages();

private:
    UpdateProgress *m_progress;
    bool m_useSamplePictures;
    std::function<void()> m_selectLastTab;
    QString m_newVersionPage;
    bool m_newVersionPageOpened = false;
};

} // namespace bw::update
