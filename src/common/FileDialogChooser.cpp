#include "common/FileDialogChooser.h"

#include <QApplication>
#include <QFileDialog>
#include <QThread>

namespace bw {

namespace {

// Widgets live on the user-interface thread only. Work running elsewhere (the
// update steps, saving a reply of an unexpected type) gets no dialog: cancelled.
bool onUserInterfaceThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

void configure(QFileDialog &dialog, const CDialog &fields)
{
    const bool open = fields.isModeOpen();
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Saving over a file the user picked is what the caller asked for.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!fields.Title().isEmpty())
        dialog.setWindowTitle(fields.Title());
    const QStringList filters = CDialog::nameFilters(fields.Filter());
    dialog.setNameFilters(filters);
    if (fields.FilterIndex() >= 1 && fields.FilterIndex() <= filters.size())
        dialog.selectNameFilter(filters[fields.FilterIndex() - 1]);
    dialog.setDirectory(fields.StartDir());
    if (!fields.FileName().isEmpty())
        dialog.selectFile(fields.FileName());
    if (!fields.DefaultExtension().isEmpty())
        dialog.setDefaultSuffix(fields.DefaultExtension());
}

QString chosenPath(QFileDialog &dialog)
{
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

} // namespace

QString FileDialogChooser::chooseFile(const CDialog &fields)
{
    if (!onUserInterfaceThread())
        return {};
    QFileDialog dialog(fields.HWnd() ? fields.HWnd() : QApplication::activeWindow());
    configure(dialog, fields);
    return chosenPath(dialog);
}

QString FileDialogChooser::chooseFolder(const QString &title, QWidget *ownerWindow, const QString &startFolder)
{
    if (!onUserInterfaceThread())
        return {};
    QFileDialog dialog(ownerWindow, title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setDirectory(startFolder);
    return chosenPath(dialog);
}

} // namespace bw
