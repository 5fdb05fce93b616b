#pragma once
// The cars' render records: the screen polygons that carry each car's
// sprite, listed in the tile renderer's per-cell object lists at the cells
// the car covers, sorted by depth. The map view draws a cell's list after
// its structures and asks the fleet per record whether the car's picture
// must be rendered again from its models (CTrainFleet::SelectCarModels);
// that happens only when the car's sprite parameters changed.
//
// Each car has nine records (the fleet fills the first three: the car's
// centre cell, its front cell and its rear cell): record group
// 7 × slot + car for the train slots, 420 + 16 × (slot − 60) + car for the
// link trains of the map edge.
#include "gfx/ScreenPolygon.h"

#include <array>
#include <cstdint>

class CTrainFleet;
struct TrainCarRecord;

inline constexpr int kRecordsPerCar = 9;
inline constexpr int kFilledRecordsPerCar = 3;
inline constexpr int kTrainCarGroups = 420; // 60 slots × 7 cars
inline constexpr int kCarGroups = 644;      // and 14 link trains × 16 cars
inline constexpr int kRenderRecordCount = kCarGroups * kRecordsPerCar;

extern std::array<ScreenPolygon, kRenderRecordCount> TrainRenderState;

// Where the fleet keeps what its records were built from, per record group:
// the screen x and depth key of the car (the map window follows the leading
// car by them) and the angle its picture is rendered at.
struct CarScreenPlace {
    float screenX = 0;
    float depthKey = 0;
    float angle = 0; // degrees on the screen, the model turned to match
};
extern std::array<CarScreenPlace, kCarGroups> CarScreenPlaces;

// The group of a car; −1 for a slot or car outside the tables.
[[nodiscard]] int CarRecordGroup(int slot, int car);

// One point of a car: x and y in 1/32 cell, z in 1/32 level.
struct CarPoint {
    int32_t x = 0, y = 0, z = 0;
};

// Takes a car's nine records out of the lists they stand in.
void RemoveCarRenderRecords(int slot, int car);
// The same for a car of the fleet, which also forgets the records its
// ticks of frames not drawn wanted.
void RemoveCarRenderRecords(CTrainFleet& fleet, int slot, int car);
// Fills a car's three records from its front, rear and centre points and
// its heading; with insert 1 they are listed (a record still listed is taken
// out first), with 0 only filled. Its sprite parameters are compared with
// the last ones and the car marked for a new rendering when they differ.
// Records built from the same points, heading, view, vehicle and lights as
// the last time are kept as they are (only listed again).
void BuildCarRenderRecords(CTrainFleet& fleet, int slot, int car, const CarPoint& front, const CarPoint& rear,
    const CarPoint& centre, int heading, int insert);
// The same from the fleet's car record.
void BuildCarRenderRecords(CTrainFleet& fleet, int slot, int car, int heading, int insert);
// Remove, then build with insert 1.
void RedrawCar(CTrainFleet& fleet, int slot, int car);
// The tick's render refresh of one train on the track. For a frame that is
// not drawn the records are only noted as wanted, and built at the next
// drawn frame.
void RefreshTrainRecords(CTrainFleet& fleet, int slot, bool drawn = true);
// The cars of a train coming back from beyond the map edge that are on the
// map again, redrawn (noted as wanted for a frame that is not drawn).
void RedrawExitingCars(CTrainFleet& fleet, int slot, bool drawn = true);
// Links, texture and first texture offset of every record cleared.
void ClearRenderRecordLinks();

// The headlight schedule at a minute of the day (0 to 1,439): updates the
// fleet's light mode and returns the light level.
int UpdateHeadlights(CTrainFleet& fleet, int minuteOfDay);
// Headlight modes.
inline constexpr int kLightsOff = 0;
inline constexpr int kLightsSwitchingOn = 1;
inline constexpr int kLightsOn = 2;
inline constexpr int kLightsSwitchingOff = 4;

// The yaw (degrees) at which the model set's camera shows a car's model
// pointing along a screen direction: the angle of the car's rear-to-front
// line on the screen, in degrees clockwise from the screen's x axis (y runs
// down). A model's length runs along its z axis with its front at +z.
double CarModelYaw(double screenAngle);

// Renders a car into its texture through the model set, pointing along its
// screen angle; null without a model set or a record for the slot.
gpu::TexturePtr RenderCarModel(CTrainFleet& fleet, int lightFlag, int slot, int car, float pitch, float angle);

// A train's position for the map window to follow: the screen x and depth
// key of its leading car. 0 when the slot has none.
[[nodiscard]] int GetTrainFollowPoint(const CTrainFleet& fleet, int slot, int& x, int& y);
