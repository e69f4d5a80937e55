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
        m_perPixelX = layout::twipsPerPixel(screen->logicalDotsPerInchX());
        m_perPixelY = layout::twipsPerPixel(screen->logicalDotsPerInchY());
        m_screenPixels = screen->geometry().size();
    }

    int perPixelX() const { return m_perPixelX; }
    int perPixelY() const { return m_perPixelY; }
    QSize screenPixels() const { return m_screenPixels; }
    double screenWidth() const { return double(m_screenPixels.width()) * m_perPixelX; }
    double screenHeight() const { return double(m_screenPixels.height()) * m_perPixelY; }
    int toPixelsX(double twips) const { return int(std::lround(twips / m_perPixelX)); }
    int toPixelsY(double twips) const { return int(std::lround(twips / m_perPixelY)); }

private:
    int m_perPixelX = 15;
    int m_perPixelY = 15;
    QSize m_screenPixels;
};

int storedState(const QWidget &window)
{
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
        throw AppError(380, QStringLiteral("Invalid property value"), program::title);
    }
}

// Reads the stored values in turn. After the first value that does not convert,
// the report has been given and every later read returns the default.
class StoredValues
{
public:
    QString text(const QString &valueName, const QString &defaultText) const
    {
        return m_failed ? defaultText : registry::GetSetting(valueName, defaultText);
    }

    template<typename Convert>
    auto read(const QString &valueName, const QString &defaultText, Convert convert)
    {
        try {
            return convert(text(valueName, defaultText));
        } catch (const AppError &error) {
            m_failed = true;
            ShowAndLogError(error, QStringLiteral("LoadWindowSettings"));
            return convert(defaultText);
        }
    }

private:
    bool m_failed = false;
};

void setPlacement(QWidget &window, StoredValues &stored)
{
    const TwipsScale scale(window);
    QRect geometry = window.geometry();
    geometry.setHeight(scale.toPixelsY(stored.read(name::Height, fallback::Height, readSingle)));
    window.setGeometry(geometry);
    geometry = window.geometry();
    geometry.setWidth(scale.toPixelsX(stored.read(name::Width, fallback::Width, readSingle)));
    window.setGeometry(geometry);

    // The centred defaults use the size the window has taken, limits applied.
    geometry = window.geometry();
    const QString centredLeft = numberText(centredEdge(scale.screenWidth(), double(geometry.width()) * scale.perPixelX()));
    geometry.moveLeft(scale.toPixelsX(stored.read(name::Left, centredLeft, readSingle)));
    const QString centredTop = numberText(centredEdge(scale.screenHeight(), double(geometry.height()) * scale.perPixelY()));
    geometry.moveTop(scale.toPixelsY(stored.read(name::Top, centredTop, readSingle)));
    window.setGeometry(geometry);

    window.setWindowState(stored.read(name::WindowState, fallback::WindowState,
                                      [](const QString &text) { return windowStateFor(readLong(text)); }));
}

void applyDefaultPlacement(QWidget &window, const DefaultPlacement &placement, const TwipsScale &scale)
{
    if (placement.maximised) {
        window.setWindowState(Qt::WindowMaximized);
        return;
    }
    window.setWindowState(Qt::WindowNoState);
    window.setGeometry(scale.toPixelsX(placement.twips.left()), scale.toPixelsY(placement.twips.top()),
                       scale.toPixelsX(placement.twips.width()), scale.toPixelsY(placement.twips.height()));
}

} // namespace

void SaveWindowSettings(const MainWindowSettings &main)
{
    try {
        const TwipsScale scale(*main.window);
        const QRect geometry = main.window->geometry();
        registry::SaveSetting(name::Height, numberText(double(geometry.height()) * scale.perPixelY()));
        registry::SaveSetting(name::Width, numberText(double(geometry.width()) * scale.perPixelX()));
        registry::SaveSetting(name::Left, numberText(double(geometry.left()) * scale.perPixelX()));
        registry::SaveSetting(name::Top, numberText(double(geometry.top()) * scale.perPixelY()));
        registry::SaveSetting(name::WindowState, QString::number(storedState(*main.window)));
        registry::SaveSetting(name::LastSearch, main.txtSearch->text());
        registry::SaveSetting(name::SearchParam, QString::number(main.cmbSearchParam->currentIndex()));
        registry::SaveSetting(name::NewWindow, booleanText(main.options->NewWindow));
        registry::SaveSetting(name::WhenClosingTab, booleanText(main.options->WhenClosingTab));
        registry::SaveSetting(name::AllowAllSearch, booleanText(main.options->AllowAllSearch));
        registry::SaveSetting(name::GoToLastPage, booleanText(main.options->GoToLastPage));
        registry::SaveSetting(name::lstvSelected, main.siteList->checkedSearchIds().join(QLatin1Char(',')));
        registry::SaveSetting(name::ColumnHeaderSorted, booleanText(main.siteList->isSorted()));
        const int sortColumn = main.siteList->sortColumn();
        registry::SaveSetting(name::ColumnHeaderIndex, QString::number(sortColumn));
        registry::SaveSetting(name::ColumnHeaderIcon, main.siteList->headerIcon(sortColumn));
    } catch (const AppError &error) {
        ShowAndLogError(error, QStringLiteral("SaveWindowSettings"));
    }
}

void LoadWindowSettings(const MainWindowSettings &main)
{
    StoredValues stored;
    if (!(main.window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        setPlacement(*main.window, stored);

    main.txtSearch->setText(stored.text(name::LastSearch, fallback::LastSearch));

    main.options->NewWindow = stored.read(name::NewWindow, fallback::NewWindow, readBoolean);
    main.options->WhenClosingTab = stored.read(name::WhenClosingTab, fallback::WhenClosingTab, readBoolean);
    main.options->AllowAllSearch = stored.read(name::AllowAllSearch, fallback::AllowAllSearch, readBoolean);
    main.options->GoToLastPage = stored.read(name::GoToLastPage, fallback::GoToLastPage, readBoolean);

    const QString selected = stored.text(name::lstvSelected, fallback::lstvSelected);
    main.siteList->checkSearchIds(selected.isEmpty() ? QStringList() : selected.split(QLatin1Char(',')));

    const bool sorted = stored.read(name::ColumnHeaderSorted, fallback::ColumnHeaderSorted, readBoolean);
    const qint32 column = stored.read(name::ColumnHeaderIndex, fallback::ColumnHeaderIndex, readLong);
    const QString icon = stored.text(name::ColumnHeaderIcon, fallback::ColumnHeaderIcon);
    main.siteList->setSorted(sorted);
    if (icon.isEmpty() || column < 1)
        return;
    main.siteList->sortByColumn(column, icon == iconDown ? iconDown : iconUp);
}

void mnuReinitialize_Settings_Click(const MainWindowSettings &main, const QSize &screenPixels)
{
    if (!askYesNo(reinitialiseQuestion, program::productName))
        return;
    for (const QString &valueName : {name::Height, name::Width, name::Left, name::Top, name::WindowState,
                                     name::LastSearch, name::ColumnHeaderSorted, name::ColumnHeaderIndex,
                                     name::ColumnHeaderIcon, name::lstvSelected}) {
        registry::SaveSetting(valueName, QString());
    }
    main.siteList->SetAllSitesChecked(false);
    main.txtSearch->clear();
    const TwipsScale scale(*main.window);
    applyDefaultPlacement(*main.window, defaultPlacement(screenPixels, scale.perPixelX(), scale.perPixelY()), scale);
}

} // namespace bw::settings
