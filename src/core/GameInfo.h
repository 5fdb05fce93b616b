#pragma once
// The running game's identity.
#include <string>

struct GameInfoRecord {
    int gameRunning = 0; // 1 while a game is open
    int scenarioNumber = 0;
    int newGameFlag = 0; // 1 when the open file is a new-game file
    int windowLayerValue = 0;
    std::string gameName;
    std::string cityName;
    std::string companyName;
    std::string comment;
};

extern GameInfoRecord GameInfo;
