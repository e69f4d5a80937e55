/*
 * Keeps the tab records as an ordered list of key and record pairs. A position is the list index
 * plus one, and a key is found by a linear search. Add builds a record and passes it to Append,
 * which alone checks keys, so a failed Add leaves nothing behind. Item answers nullptr for
 * anything missing, while Remove throws AppError errInvalidArgument instead.
 */
#include "browser/BrowserProperties.h"

#include "common/AppError.h"

namespace bw::browser {

namespace {

// The source named in every AppError the collection throws.
const QString source = QStringLiteral("colBrowser_Properties");

AppError missingEntry()
{
    return AppError(colBrowser_Properties::errInvalidArgument, QStringLiteral("Invalid procedure call or argument"),
                    source);
}

} // namespace

BrowserRecord colBrowser_Properties::Add(const QString &Status_Text, const QString &Progress_Text,
                                         const QString &Tab_Title, const QString &URL, const QString &Page_Title,
                                         qint32 Current_Index, bool bBackButton, bool bForwardButton,
                                         bool bRefreshButton, bool bStopButton, qint32 lngSiteIndexID,
                                         const QString &sKey)
{
    auto record = std::make_shared<clsBrowser_Properties>();
    record->setStatus_Text(Status_Text);
    record->setProgress_Text(Progress_Text);
    record->setTab_Title(Tab_Title);
    record->setURL(URL);
    record->setPage_Title(Page_Title);
    record->setCurrent_Index(Current_Index);
    record->setBack_Button(bBackButton);
    record->setForward_Button(bForwardButton);
    record->setRefresh_Button(bRefreshButton);
    record->setStop_Button(bStopButton);
    record->setSiteIndexID(lngSiteIndexID);
    Append(record, sKey);
    return record;
}

void colBrowser_Properties::Append(BrowserRecord record, const QString &sKey)
{
    // An empty key never matches, so any number of records may be appended without a key; those
    // are reachable only by position.
    if (indexOfKey(sKey) >= 0)
        throw AppError(errDuplicateKey, QStringLiteral("This key is already associated with an element of this collection"),
                       source);
    m_entries.append({sKey, std::move(record)});
}

BrowserRecord colBrowser_Properties::Item(qint32 position) const
{
    // Positions are 1-based: with 3 entries, 1 to 3 are valid, and 0 or 4 give nullptr rather than
    // an error.
    if (position < 1 || position > Count())
        return nullptr;
    return m_entries.at(position - 1).record;
}

BrowserRecord colBrowser_Properties::Item(const QString &key) const
{
    const qsizetype index = indexOfKey(key);
    return index < 0 ? nullptr : m_entries.at(index).record;
}

void colBrowser_Properties::Remove(qint32 position)
{
    if (position < 1 || position > Count())
        throw missingEntry();
    m_entries.removeAt(position - 1);
}

void colBrowser_Properties::Remove(const QString &key)
{
    const qsizetype index = indexOfKey(key);
    if (index < 0)
        throw missingEntry();
    m_entries.removeAt(index);
}

QList<BrowserRecord> colBrowser_Properties::NewEnum() const
{
    // Copies the shared pointers, so edits made through the snapshot reach the live records, while
    // removals from the collection don't shorten it.
    QList<BrowserRecord> records;
    records.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        records.append(entry.record);
    return records;
}

qsizetype colBrowser_Properties::indexOfKey(const QString &key) const
{
    // An empty key stands for none and never finds an entry, not even one appended without a key.
    if (key.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).key == key)
            return i;
    }
    return -1;
}

} // namespace bw::browser
