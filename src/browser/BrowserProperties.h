#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace bw::browser {

// What one browser tab must show in the window when it comes to the front: the
// toolbar buttons, the status panels and the caption, plus the browser it belongs to
// and the site-list row of the site it was opened for (0 for any other tab).
// Plain data: the event handlers write it, the caption and button set-up reads it.
class clsBrowser_Properties
{
public:
    bool Stop_Button() const { return m_Stop_Button; }
    void setStop_Button(bool vData) { m_Stop_Button = vData; }
    bool Refresh_Button() const { return m_Refresh_Button; }
    void setRefresh_Button(bool vData) { m_Refresh_Button = vData; }
    bool Back_Button() const { return m_Back_Button; }
    void setBack_Button(bool vData) { m_Back_Button = vData; }
    bool Forward_Button() const { return m_Forward_Button; }
    void setForward_Button(bool vData) { m_Forward_Button = vData; }
    qint32 Current_Index() const { return m_Current_Index; }
    void setCurrent_Index(qint32 vData) { m_Current_Index = vData; }
    QString Page_Title() const { return m_Page_Title; }
    void setPage_Title(QString vData) { m_Page_Title = std::move(vData); }
    QString URL() const { return m_URL; }
    void setURL(QString vData) { m_URL = std::move(vData); }
    QString Tab_Title() const { return m_Tab_Title; }
    void setTab_Title(QString vData) { m_Tab_Title = std::move(vData); }
    QString Progress_Text() const { return m_Progress_Text; }
    void setProgress_Text(QString vData) { m_Progress_Text = std::move(vData); }
    QString Status_Text() const { return m_Status_Text; }
    void setStatus_Text(QString vData) { m_Status_Text = std::move(vData); }
    qint32 SiteIndexID() const { return m_SiteIndexID; }
    void setSiteIndexID(qint32 vData) { m_SiteIndexID = vData; }

private:
    bool m_Stop_Button = false;
    bool m_Refresh_Button = false;
    bool m_Back_Button = false;
    bool m_Forward_Button = false;
    qint32 m_Current_Index = 0;
    QString m_Page_Title;
    QString m_URL;
    QString m_Tab_Title;
    QString m_Progress_Text;
    QString m_Status_Text;
    qint32 m_SiteIndexID = 0;
};

using BrowserRecord = std::shared_ptr<clsBrowser_Properties>;

// The tab records in tab order, reached by 1-based position or by key (a browser
// index followed by "_"). Records are shared: a handler that still holds one while
// its tab closes keeps a valid record.
class colBrowser_Properties
{
public:
    // Error numbers of the collection, as its callers see them.
    static constexpr qint32 errInvalidArgument = 5;
    static constexpr qint32 errDuplicateKey = 457;

    // Appends a new record (under sKey unless it is empty) and returns it. A key
    // already in use throws AppError errDuplicateKey and leaves the collection as it was.
    BrowserRecord Add(const QString &Status_Text, const QString &Progress_Text, const QString &Tab_Title,
                      const QString &URL, const QString &Page_Title, qint32 Current_Index, bool bBackButton,
                      bool bForwardButton, bool bRefreshButton, bool bStopButton, qint32 lngSiteIndexID = 0,
                      const QString &sKey = QString());
    // Appends an existing record under sKey (none when empty); a key already in use
    // throws as Add does.
    void Append(BrowserRecord record, const QString &sKey);

    // The record at a 1-based position or under a key; nullptr when there is none.
    BrowserRecord Item(qint32 position) const;
    BrowserRecord Item(const QString &key) const;

    qint32 Count() const { return static_cast<qint32>(m_entries.size()); }

    // Removes by 1-based position or by key; a missing entry throws AppError errInvalidArgument.
    void Remove(qint32 position);
    void Remove(const QString &key);

    // The records in collection order, as a snapshot that callers may iterate while
    // the collection changes.
    QList<BrowserRecord> NewEnum() const;

private:
    struct Entry
    {
        QString key;
        BrowserRecord record;
    };
    qsizetype indexOfKey(const QString &key) const;

    QList<Entry> m_entries;
};

// The key of a browser's record.
inline QString browserKey(qint32 browserIndex)
{
    return QString::number(browserIndex) + QLatin1Char('_');
}

} // namespace bw::browser
