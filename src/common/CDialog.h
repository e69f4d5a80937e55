#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QFileDialog;
class QWidget;

namespace bw {

// The program's file Open / Save As dialog and folder browser. Set the fields, call
// Action() to show the dialog, then read FileName(), FileTitle() and FileDir().
class CDialog
{
public:
    // Shows the folder browser on startFolder (the current folder when it is empty
    // or names no folder; the caller's variable receives that folder too). Returns
    // the chosen folder, or "" when cancelled.
    QString BrowseFolder(const QString &title, QWidget *ownerWindow, QString &startFolder);

    // Shows the Open or Save As dialog and returns the chosen full path, or "" when
    // the user cancels. Throws AppError 5 for an initial file name longer than 255
    // characters, before anything is shown.
    QString Action();

    void setHWnd(QWidget *owner) { m_owner = owner; }
    void setModeOpen(bool open) { m_mode = open ? 1 : 0; }
    void setTitle(const QString &title) { m_title = title; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    // "Description|pattern|Description|pattern", patterns separated by ";".
    void setFilter(const QString &filter) { m_filter = filter; }
    void setStartDir(const QString &folder) { m_startDir = folder; }
    void setDefaultExtension(const QString &extension) { m_defaultExtension = extension; }

    QString FileName() const { return m_fileName; }
    QString FileTitle() const { return m_fileTitle; }
    // The chosen file's folder, ending with "/".
    QString FileDir() const { return m_fileDir; }

    // Tests answer the next dialog, of either kind, without showing it: a path is
    // chosen, an empty text cancels.
    static void setNextFileName(const QString &answer);

    // The dialog's name filters for a filter list, "*.*" read as every file:
    // "All Files|*.*|Text|*.txt;*.log" gives "All Files (*)" and "Text (*.txt *.log)".
    static QStringList nameFilters(const QString &filter);

private:
    void configure(QFileDialog &dialog) const;
    static std::optional<QString> takeNextAnswer();

    QWidget *m_owner = nullptr;
    int m_mode = 0;
    QString m_title;
    QString m_fileName;
    QString m_filter;
    QString m_startDir;
    QString m_defaultExtension;
    QString m_fileTitle;
    QString m_fileDir;
    int m_filterIndex = 0;
};

} // namespace bw
