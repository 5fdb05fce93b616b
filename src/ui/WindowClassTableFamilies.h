#pragma once
// The layer's window families, one object each, held together in one set:
// the set is made and destroyed with the window layer that holds it
// (ui/WindowLayer.h), and the window id table of ui/WindowClassTable.h
// points into it. Only the class table and the tests that look into a
// family's state include this; everything else reaches a family through
// the window id table or the family's questions.
//
// Main thread only (made on the loading thread before the main thread
// reaches it).
#include "ui/WindowTable.h"
#include "ui/windows/BannerWindows.h"
#include "ui/windows/CaptureWindow.h"
#include "ui/windows/CompanyWindow.h"
#include "ui/windows/FinanceWindow.h"
#include "ui/windows/GameMenuWindow.h"
#include "ui/windows/GuideWindow.h"
#include "ui/windows/LevelPopups.h"
#include "ui/windows/MainBarWindow.h"
#include "ui/windows/MessageWindows.h"
#include "ui/windows/OptionsWindow.h"
#include "ui/windows/PaletteWindows.h"
#include "ui/windows/PlaylistWindow.h"
#include "ui/windows/ScreenWindow.h"
#include "ui/windows/SidePanelWindows.h"
#include "ui/windows/StationWindow.h"
#include "ui/windows/SystemMenuWindow.h"
#include "ui/windows/TitleWindow.h"
#include "ui/windows/TrainListWindow.h"
#include "ui/windows/TrainWindows.h"
#include "ui/windows/WindowClass.h"

#include <array>

// The families in the order of the class table's lines, and the object of
// every window id (the default object where no family serves the id).
struct WindowFamilies {
    WindowFamilies();
    ~WindowFamilies();
    WindowFamilies(const WindowFamilies&) = delete;
    WindowFamilies& operator=(const WindowFamilies&) = delete;

    CCompanyWindow company;
    CFinanceWindow finance;
    COptionsWindow options;
    CCaptureWindow capture;
    CPlaylistWindow playlist;
    CStationWindow station;
    CTrainWindows trainWindows;
    CTrainListWindow trainList;
    CSidePanelWindows sidePanels;
    CPaletteWindows palettes;
    CLevelPopups levelPopups;
    CMainBarWindow mainBar;
    CGameMenuWindow gameMenu;
    CSystemMenuWindow systemMenu;
    CTitleWindow title;
    CScreenWindow screen;
    CGuideWindow guide;
    CBannerWindows banners;
    CMessageWindows messages;

    std::array<CWindowClass*, kWindowCount> objects{};

private:
    // The sets made before and after this one, of those alive.
    WindowFamilies* older_ = nullptr;
    WindowFamilies* newer_ = nullptr;
};
