#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace bw {

class CDialog;

// Shows the dialogs of CDialog. The program installs the QFileDialog one
// (FileDialogChooser) at its start; while none is installed every dialog is
// answered as cancelled, as nobody is at a screen to answer it.
class FileChooser
{
public:
    virtual ~FileChooser() = default;
    // The path chosen in the Open or Save As dialog that the CDialog describes; ""
    // when cancelled.
    virtual QString chooseFile(const CDialog &dialog) = 0;
    // The folder chosen in the folder browser; "" when cancelled.
    virtual QString chooseFolder(const QString &title, QWidget *ownerWindow, const QString &startFolder) = 0;

    // Installs the given chooser (not owned); nullptr removes it.
    static void install(FileChooser *chooser);
};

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

    QWidget *HWnd() const { return m_owner; }
    bool isModeOpen() const { return m_mode == 1; }
    QString Title() const { return m_title; }
    QString Filter() const { return m_filter; }
    // 1-based position of the filter shown first.
    int FilterIndex() const { return m_filterIndex; }
    QString StartDir() const { return m_startDir; }
    QString DefaultExtension() const { return m_defaultExtension; }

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
