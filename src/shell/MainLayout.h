#pragma once

#include "settings/LayoutRules.h"

#include <QObject>
#include <QRect>

class QSplitter;
class QTreeWidget;
class QWidget;

namespace bw::shell {

// Makes the site list's Verdict column as wide as its widest verdict beside its
// icon, through the header's size hint: fitting the columns to their contents
// then keeps that width while the column is still empty.
void fitVerdictColumn(QTreeWidget &list);

// Lays the main window out by the layout rules as it changes: the site list back
// to a fifth of the width on every resize, the divider held within its limits,
// logo and banner placed in the top strip whenever it changes size, and a
// maximised window restoring to a centred window of the normal size.
class MainLayout : public QObject
{
public:
    struct Controls
    {
        QWidget *window = nullptr;
        QWidget *topStrip = nullptr;
        QSplitter *splitter = nullptr; // its handle is the SlidingDivider
        QTreeWidget *lstvSearch = nullptr;
        QWidget *imgLogo = nullptr;
        QWidget *picBack = nullptr;
        QWidget *picBanner = nullptr;
        QWidget *cmdSearch = nullptr;
        QWidget *txtSearch = nullptr;
    };

    explicit MainLayout(const Controls &controls);

    void Form_Resize();
    void placeBannerAndLogo();
    void windowStateChanged(Qt::WindowStates oldState);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SlidingDivider_Moved(int position);
    void setListWidth(int pixels);

    Controls m_controls;
    layout::DividerLimits m_dividerLimits;
    QRect m_restoredGeometry;
};

} // namespace bw::shell
