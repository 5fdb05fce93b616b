#pragma once
// The train fleet: 60 train slots (74 with the map-edge link trains).
//
// Only what the application core and the drawing primitives use of it so
// far: the slots' type bytes, the lifecycle calls and the headlight state.
// It is a placeholder until the transport subsystem is built, and reports its
// creation and deletion to the lifecycle trace.
#include <array>
#include <cstdint>

class CTrainFleet {
public:
    static constexpr int kTrainSlots = 60;
    static constexpr int kAllSlots = 74;
    static constexpr uint8_t kFreeSlot = 0xFF;

    CTrainFleet();
    virtual ~CTrainFleet();
    CTrainFleet(const CTrainFleet&) = delete;
    CTrainFleet& operator=(const CTrainFleet&) = delete;

    void InitRenderData();
    void ReleaseRenderData();
    void Release();
    // Frees one train slot (type byte 0xFF).
    void ClearTrain(int slot);
    void Tick();
    void PlaceAllTrains();

    std::array<uint8_t, kAllSlots> typeByte{};
    // Headlights: mode 0 = off; level is the grey of the light pass.
    int lightMode = 0;
    int headlightLevel = 0;
    // 1 while Tick runs (the clock does not advance then).
    int tickFlag = 0;
};
