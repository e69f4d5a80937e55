/*
 * Keeps the main window's geometry in line with the layout rules, which work in twips. Each
 * handler converts pixels to twips, asks a layout:: rule and converts the answer back. Form_Resize
 * resets the list width and stores the divider limits that SlidingDivider_Moved later clamps
 * against, so the limits mean nothing until a resize has run. An event filter on the top strip
 * re-places the logo and banner on each of its resizes. windowStateChanged remembers a centred
 * normal geometry while the window is maximised and applies it on restore.
 */
#include "shell/MainLayout.h"

#include "results/RunSummary.h"
#include "search/SearchVerdicts.h"
#include "shell/WindowTwips.h"

#include <QEvent>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

namespace bw::shell {

void fitVerdictColumn(QTreeWidget &list)
{
    // Measured as the list's style measures an item with a word and an icon.
    QStyleOptionViewItem item;
    item.initFrom(&list);
    item.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    item.decorationPosition = QStyleOptionViewItem::Left;
    item.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    const int icon = list.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &list);
    // An invalid icon size on the list means none was set, so the style's small icon size stands
    // in.
    item.decorationSize = list.iconSize().isValid() ? list.iconSize() : QSize(icon, icon);
    QSize widest;
    for (const verdicts::Verdict verdict : {verdicts::Verdict::Pending, verdicts::Verdict::Listed,
                                          verdicts::Verdict::NotListed, verdicts::Verdict::Blocked,
                                          verdicts::Verdict::Error, verdicts::Verdict::Unknown}) {
        item.text = results::verdictWord(verdict);
        // expandedTo keeps the larger width and the larger height separately, so the hint fits
        // both the longest word and the tallest item.
        widest = widest.expandedTo(list.style()->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), &list));
    }
    list.headerItem()->setSizeHint(search::verdictColumn, widest);
}

MainLayout::MainLayout(const Controls &controls)
    : QObject(controls.window)
    , m_controls(controls)
{
    m_controls.topStrip->installEventFilter(this);
    connect(m_controls.splitter, &QSplitter::splitterMoved, this,
            [this](int position) { SlidingDivider_Moved(position); });
}

bool MainLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_controls.topStrip && event->type() == QEvent::Resize)
        placeBannerAndLogo();
    // Returning false lets the strip go on handling the resize itself.
    return false;
}

void MainLayout::Form_Resize()
{
    QWidget &window = *m_controls.window;
    // A minimised window's size says nothing about the layout, so nothing is recomputed.
    if (window.isMinimized())
        return;
    // A zero timer defers the maximise until the current resize handling has returned.
    if (layout::forcesMaximised(window.screen()->size()) && !window.isMaximized())
        QTimer::singleShot(0, &window, &QWidget::showMaximized);

    const int innerWidth = toTwips(window, window.width());
    setListWidth(toPixels(window, layout::listWidthAfterResize(innerWidth)));
    // The header's length is the width of the columns shown.
    m_dividerLimits = layout::dividerLimits(innerWidth, toTwips(window, m_controls.lstvSearch->header()->length()));
}

void MainLayout::SlidingDivider_Moved(int position)
{
    const QWidget &window = *m_controls.window;
    const int left =
        toPixels(window, layout::clampDividerLeft(toTwips(window, position), toTwips(window, window.width()),
                                                  m_dividerLimits));
    // The list is resized only when the clamp moved the divider, as when it is dragged past a
    // limit.
    if (left != position)
        setListWidth(left);
}

void MainLayout::setListWidth(int pixels)
{
    QSplitter *splitter = m_controls.splitter;
    // The second pane takes what is left after the list and the handle, never below zero: a
    // 1000-pixel splitter with a 5-pixel handle and a 200-pixel list gives it 795.
    splitter->setSizes({pixels, std::max(0, splitter->width() - pixels - splitter->handleWidth())});
}

void MainLayout::placeBannerAndLogo()
{
    QWidget *strip = m_controls.topStrip;
    QWidget *logo = m_controls.imgLogo;
    QWidget *banner = m_controls.picBanner;
    const int innerWidth = toTwips(*strip, strip->width());
    logo->move(toPixels(*strip, layout::logoLeft(innerWidth, toTwips(*strip, logo->width()))), 0);

    // At least one pixel, so the frame still shows when the border rounds to zero pixels.
    const int border = std::max(1, toPixels(*strip, layout::bannerBorderTwips));
    // A 400 by 60 banner with a 2-pixel border gives a 404 by 64 frame.
    const QSize frameSize = banner->size() + QSize(2 * border, 2 * border);
    const QWidget *button = m_controls.cmdSearch;
    const int searchButtonRight = button->mapTo(strip, QPoint(button->width(), 0)).x();
    const int left = toPixels(*strip, layout::bannerFrameLeft(toTwips(*strip, searchButtonRight), innerWidth,
                                                              toTwips(*strip, frameSize.width())));
    // The frame's top lines up with the search box.
    const int top = m_controls.txtSearch->mapTo(strip, QPoint(0, 0)).y();
    m_controls.picBack->setGeometry(QRect(QPoint(left, top), frameSize));
    banner->move(left + border, top + border);

    // The strip is tall enough for whatever of the banner and logo reaches lowest.
    const int needed = std::max({strip->layout()->sizeHint().height(), top + frameSize.height(), logo->height()});
    // The minimum is set only when it changes, so a strip resize caused by a new minimum comes
    // back here and stops.
    if (strip->minimumHeight() != needed)
        strip->setMinimumHeight(needed);
}

void MainLayout::windowStateChanged(Qt::WindowStates oldState)
{
    QWidget &window = *m_controls.window;
    if (window.isMaximized()) {
        // Worked out while maximised, from the screen this window is on, and kept for the next
        // restore.
        m_restoredGeometry = layout::centredNormalGeometry(window.screen()->size(), dotsPerInch(window, false),
                                                           dotsPerInch(window, true), layout::normalWidthTwips,
                                                           layout::normalHeightTwips);
    } else if (oldState.testFlag(Qt::WindowMaximized) && window.windowState() == Qt::WindowNoState
               && m_restoredGeometry.isValid()) {
        // The geometry is set after the state change, and the state is checked again because it
        // may have changed before the timer fires.
        QTimer::singleShot(0, this, [this] {
            if (m_controls.window->windowState() == Qt::WindowNoState)
                m_controls.window->setGeometry(m_restoredGeometry);
        });
    }
}

} // namespace bw::shell
