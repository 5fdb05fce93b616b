#pragma once
// The title window's world for drawing its sequence alone: loads succeed
// without loading, and there is no music, ship or weather.
#include "ui/windows/TitleWindow.h"

#include <cstdint>
#include <string>

namespace kvtest {

class QuietTitleWorld : public TitleWorld {
public:
    int LoadNewGame(const std::string&) override { return 1; }
    int LoadSavedGame(const std::string&) override { return 1; }
    void PlayTitleMusic() override {}
    int ShipInView() override { return 0; }
    void SetMapViewRequest(int32_t) override {}
    int32_t WeatherCode() override { return 0; }
};

} // namespace kvtest
