/*
 * Saves and restores the main window's state through the stored values table: placement in twips,
 * the search text, the four options, the checked sites and the site list's sort, with the batch
 * choice saved but not restored. Pixel geometry becomes twips by the window's screen's twips per
 * pixel, and back by rounding to whole pixels. Loading reads through one StoredValues, so the
 * first bad value is reported once. Saving and resetting each run inside a WriteBatch, so the file
 * is written once.
 */
#include "settings/WindowSettings.h"

#include "common/AppError.h"
#include "common/ErrorLog.h"
#include "common/ProgramInfo.h"
#include "common/Prompt.h"
#include "settings/LayoutRules.h"
#include "settings/RegistryStore.h"
#include "settings/SettingsTable.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace bw::settings {

namespace {

// Twips and pixels of the screen the window is on.
class TwipsScale
{
public:
    explicit TwipsScale(const QWidget &window)
    {
        const QScreen *screen = window.screen();
        // Logical dpi gives 15 twips per pixel at 96 dpi; the screen geometry is in pixels.
        m_perPixelX = layout::twipsPerPixel(screen->logicalDotsPerInchX());
        m_perPixelY = layout::twipsPerPixel(screen->logicalDotsPerInchY());
        m_screenPixels = screen->geometry().size();
    }

    int perPixelX() const { return m_perPixelX; }
    int perPixelY() const { return m_perPixelY; }
    QSize screenPixels() const { return m_screenPixels; }
    double screenWidth() const { return double(m_screenPixels.width()) * m_perPixelX; }
    double screenHeight() const { return double(m_screenPixels.height()) * m_perPixelY; }
    // 8000 twips at 15 per pixel gives 533 pixels.
    int toPixelsX(double twips) const { return int(std::lround(twips / m_perPixelX)); }
    int toPixelsY(double twips) const { return int(std::lround(twips / m_perPixelY)); }

private:
    int m_perPixelX = 15;
    int m_perPixelY = 15;
    QSize m_screenPixels;
};

int storedState(const QWidget &window)
{
    // Minimised is tested first, so a window flagged both minimised and maximised is stored as 1.
    if (window.windowState() & Qt::WindowMinimized)
        return stateMinimised;
    if (window.windowState() & Qt::WindowMaximized)
        return stateMaximised;
    return stateNormal;
}

Qt::WindowStates windowStateFor(qint32 stored)
{
    switch (stored) {
    case stateNormal:
        return Qt::WindowNoState;
    case stateMinimised:
        return Qt::WindowMinimized;
    case stateMaximised:
        return Qt::WindowMaximized;
    default:
        // A stored state outside 0 to 2 throws 380; while loading, StoredValues reports it and
        // applies state 0.
        throw AppError(380, QStringLiteral("Invalid property value"), program::title);
    }
}

// Reads the stored values in turn. After the first value that does not convert,
// the report has been given and every later read returns the default.
class StoredValues
{
public:
    template<typename T>
    T read(const Setting<T> &setting)
    {
        return read(setting, setting.fallback.toString());
    }

    template<typename T>
    T read(const Setting<T> &setting, const QString &fallback)
    {
        return readAs(setting, fallback, TextForm<T>::read);
    }

    // The stored text through convert, which may throw as the text forms do.
    template<typename T, typename Convert>
    auto readAs(const Setting<T> &setting, const QString &fallback, Convert convert)
    {
        try {
            return convert(m_failed ? fallback : storedText(setting, fallback));
        } catch (const AppError &error) {
            m_failed = true;
            ShowAndLogError(error, QStringLiteral("LoadWindowSettings"));
            // The fallback goes through the same conversion: a non-numeric stored Width gives
            // 10800 from "10800".
            return convert(fallback);
        }
    }

private:
    bool m_failed = false;
};

void setPlacement(QWidget &window, StoredValues &stored)
{
    const TwipsScale scale(window);
    QRect geometry = window.geometry();
    // Height and width are set one at a time, each on geometry read back from the window, so any
    // size limit the window applies carries into the next step.
    geometry.setHeight(scale.toPixelsY(stored.read(setting::Height)));
    window.setGeometry(geometry);
    geometry = window.geometry();
    geometry.setWidth(scale.toPixelsX(stored.read(setting::Width)));
    window.setGeometry(geometry);

    // The centred defaults use the size the window has taken, limits applied.
    geometry = window.geometry();
    // Example: a 1920-pixel screen at 15 is 28800 twips and a 720-pixel window is 10800, so the
    // centred left is "9000". It is used only when Left is blank, and gives 600 pixels.
    const QString centredLeft = numberText(centredEdge(scale.screenWidth(), double(geometry.width()) * scale.perPixelX()));
    geometry.moveLeft(scale.toPixelsX(stored.read(setting::Left, centredLeft)));
    const QString centredTop = numberText(centredEdge(scale.screenHeight(), double(geometry.height()) * scale.perPixelY()));
    geometry.moveTop(scale.toPixelsY(stored.read(setting::Top, centredTop)));
    window.setGeometry(geometry);

    window.setWindowState(stored.readAs(setting::WindowState, setting::WindowState.fallback.toString(),
                                        [](const QString &text) { return windowStateFor(readLong(text)); }));
}

void applyDefaultPlacement(QWidget &window, const DefaultPlacement &placement, const TwipsScale &scale)
{
    if (placement.maximised) {
        window.setWindowState(Qt::WindowMaximized);
        return;
    }
    window.setWindowState(Qt::WindowNoState);
    // The state is cleared first, so the geometry applies to a normal window.
    window.setGeometry(scale.toPixelsX(placement.twips.left()), scale.toPixelsY(placement.twips.top()),
                       scale.toPixelsX(placement.twips.width()), scale.toPixelsY(placement.twips.height()));
}

} // namespace

void SaveWindowSettings(const MainWindowSettings &main)
{
    // Alive until the function returns, past a caught error too, so the values saved before a
    // failure are still written once.
    const registry::WriteBatch oneWrite;
    try {
        const TwipsScale scale(*main.window);
        const QRect geometry = main.window->geometry();
        // Pixels times twips per pixel: a 533-pixel height at 15 is stored as 7995, not 8000.
        save(setting::Height, double(geometry.height()) * scale.perPixelY());
        save(setting::Width, double(geometry.width()) * scale.perPixelX());
        save(setting::Left, double(geometry.left()) * scale.perPixelX());
        save(setting::Top, double(geometry.top()) * scale.perPixelY());
        save(setting::WindowState, storedState(*main.window));
        save(setting::LastSearch, main.txtSearch->text());
        save(setting::SearchParam, main.cmbSearchParam->currentIndex());
        save(setting::NewWindow, main.options->NewWindow);
        save(setting::WhenClosingTab, main.options->WhenClosingTab);
        save(setting::AllowAllSearch, main.options->AllowAllSearch);
        save(setting::GoToLastPage, main.options->GoToLastPage);
        save(setting::lstvSelected, main.siteList->checkedSearchIds());
        save(setting::ColumnHeaderSorted, main.siteList->isSorted());
        const int sortColumn = main.siteList->sortColumn();
        save(setting::ColumnHeaderIndex, sortColumn);
        save(setting::ColumnHeaderIcon, main.siteList->headerIcon(sortColumn));
    } catch (const AppError &error) {
        // An error stops the later saves; it is shown and logged, not passed to the caller.
        ShowAndLogError(error, QStringLiteral("SaveWindowSettings"));
    }
}

void LoadWindowSettings(const MainWindowSettings &main)
{
    StoredValues stored;
    // A window already maximised or minimised keeps its state: neither the stored geometry nor the
    // stored state is applied.
    if (!(main.window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        setPlacement(*main.window, stored);

    main.txtSearch->setText(stored.read(setting::LastSearch));

    main.options->NewWindow = stored.read(setting::NewWindow);
    main.options->WhenClosingTab = stored.read(setting::WhenClosingTab);
    main.options->AllowAllSearch = stored.read(setting::AllowAllSearch);
    main.options->GoToLastPage = stored.read(setting::GoToLastPage);

    main.siteList->checkSearchIds(stored.read(setting::lstvSelected));

    const bool sorted = stored.read(setting::ColumnHeaderSorted);
    const qint32 column = stored.read(setting::ColumnHeaderIndex);
    const QString icon = stored.read(setting::ColumnHeaderIcon);
    // Set before the check, so a blank icon or a column below 1 still sets the sorted flag but
    // sorts nothing.
    main.siteList->setSorted(sorted);
    if (icon.isEmpty() || column < 1)
        return;
    // Case sensitive: only exactly "DOWN" sorts down, and anything else, "down" included, sorts
    // up.
    main.siteList->sortByColumn(column, icon == iconDown ? iconDown : iconUp);
}

void mnuReinitialize_Settings_Click(const MainWindowSettings &main, const QSize &screenPixels)
{
    if (!askYesNo(reinitialiseQuestion, program::productName))
        return;
    // The options, the batch choice and the update dates stay.
    const registry::WriteBatch oneWrite;
    // Each value is written as "", so its next read takes its default; inside the batch, the file
    // is written once, when oneWrite ends.
    for (const StoredValue &value : std::initializer_list<StoredValue> {
             setting::Height, setting::Width, setting::Left, setting::Top, setting::WindowState, setting::LastSearch,
             setting::ColumnHeaderSorted, setting::ColumnHeaderIndex, setting::ColumnHeaderIcon, setting::lstvSelected})
        clear(value);
    main.siteList->SetAllSitesChecked(false);
    main.txtSearch->clear();
    const TwipsScale scale(*main.window);
    // Uses the given screenPixels with the twips per pixel of the window's own screen.
    applyDefaultPlacement(*main.window, defaultPlacement(screenPixels, scale.perPixelX(), scale.perPixelY()), scale);
}

} // namespace bw::settings
