#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace bw::test {

// Closes every modal dialog that comes up while it lives, except those named as
// expected, noting its text (a message box's) or its title, so that a dialog
// nobody should see fails a test instead of hanging it.
class ModalWatch : public QObject
{
public:
    QStringList closed;

    explicit ModalWatch(const QStringList &expected = {})
    {
        connect(&m_timer, &QTimer::timeout, this, [this, expected] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || expected.contains(modal->objectName()))
                return;
            const auto *box = qobject_cast<QMessageBox *>(modal);
            closed.append(box ? box->text() : modal->windowTitle());
            modal->close();
        });
        m_timer.start(100);
    }

private:
    QTimer m_timer;
};

} // namespace bw::test
