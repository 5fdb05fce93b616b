#pragma once
// The company family: the company window (88) in its three pages (the
// finances of the moment, the city and company profile, one business year's
// accounts). The class owns the window's controls, their descriptors, the
// painter's entry, the commands, the open effect, the hit rules and the
// year the accounts page shows.
//
// Main thread only.
#include "ui/ControlLayout.h"
#include "ui/WindowTable.h"
#include "ui/windows/WindowClass.h"

#include <array>
#include <cstdint>

// The window's controls, at their ids in the control table.
enum CompanyControl : int {
    CompanyBody = 745,
    CompanyHelp = 746,
    CompanyClose = 747,
    CompanyFirstTab = 748, // one a page
    CompanyLastTab = 750,
    CompanyCityName = 751,
    CompanyName = 752,
    CompanyRatingPicture = 753,
    CompanyFirstChartBox = 754,
    CompanySecondChartBox = 755,
    CompanyChartTick = 756,
    CompanyEarlierYear = 757,
    CompanyLaterYear = 758,
};

// The company window's history reaches this many years back.
inline constexpr int32_t kCompanyHistoryYears = 14;

class CCompanyWindow final : public CWindowClass {
public:
    int Paint(int id, int x, int y, int alpha, float scale) override;
    void OnCommand(CWindowLayer* layer, int id, int& command) override;
    void OnOpen(CWindowLayer* layer, int id) override;
    [[nodiscard]] WindowHitRules HitRules() const override;
    void ResetState() override { shownYear = 0; }

    // The year the accounts page shows.
    std::int32_t shownYear = 0;
};

// The layer's company object.
CCompanyWindow& TheCompanyWindow();

inline constexpr std::array<ControlDescriptor, 9> kCompanyWindowControls = {{
    {.shape = ControlShape::Dialog, .id = CompanyBody, .owner = WindowCompany, .width = 800, .height = 365, .count = 3},
    {.shape = ControlShape::TextField, .id = CompanyCityName, .owner = WindowCompany, .width = 164, .page = 2},
    {.shape = ControlShape::TextField, .id = CompanyName, .owner = WindowCompany, .width = 164, .page = 2},
    {.shape = ControlShape::Image,
        .id = CompanyRatingPicture,
        .owner = WindowCompany,
        .width = 267,
        .height = 155,
        .image = 51},
    {.shape = ControlShape::CheckBox, .id = CompanyFirstChartBox, .owner = WindowCompany, .page = 1},
    {.shape = ControlShape::CheckBox, .id = CompanySecondChartBox, .owner = WindowCompany, .page = 1},
    {.shape = ControlShape::Tick, .id = CompanyChartTick, .owner = WindowCompany},
    {.shape = ControlShape::Button,
        .id = CompanyEarlierYear,
        .owner = WindowCompany,
        .x = 11,
        .y = 328,
        .width = 201,
        .label = 90},
    {.shape = ControlShape::Button,
        .id = CompanyLaterYear,
        .owner = WindowCompany,
        .x = 220,
        .y = 328,
        .width = 201,
        .label = 91},
}};
