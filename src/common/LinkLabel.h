#pragma once

#include <QLabel>

namespace bw {

// A label that acts as a hyperlink: a pointing hand over it, a signal while the
// pointer is over it, and a click when the button is released over it. Text links
// underline themselves while the pointer is over them.
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LinkLabel(QWidget *parent = nullptr);

Q_SIGNALS:
    void clicked();
    void hovered(bool over);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setUnderlined(bool underlined);
};

} // namespace bw
