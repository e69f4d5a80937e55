#pragma once

#include "common/CDialog.h"

namespace bw {

// The file chooser of the program at the screen: a modal QFileDialog over the
// dialog's owner, or over the active window when it has none. Asked from any
// thread but the user-interface thread, it answers cancelled without showing.
class FileDialogChooser : public FileChooser
{
public:
    QString chooseFile(const CDialog &fields) override;
    QString chooseFolder(const QString &title, QWidget *ownerWindow, const QString &startFolder) override;
};

} // namespace bw
