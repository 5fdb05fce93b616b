#pragma once
// The train models and their render targets.
//
// Every train slot (0 to 59, and 60 to 73 for the link trains of the map
// edge) has a record with the models of its vehicle and a 128 × 128 render
// target per car position, into which a car is rendered when its picture
// changes; the map view then draws that texture as the car's sprite. On a
// card with little display memory, or when the "SHARING" setting asks for
// it, all slots share seven targets instead, which the cars reuse one after
// the other within a frame. The link trains always use the shared targets.
#include "gfx/RenderTarget.h"
#include "gfx/RenderView.h"
#include "platform/gpu/Gpu.h"
#include "transport/VehicleRecord.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CMeshItem;

// Rows a to e and columns 1 to 3 of the container models.
inline constexpr int kContainerRows = 5;
inline constexpr int kContainerColumns = 3;
// The container row every car of the container train (vehicle 90) shows,
// and its third-column rule.
inline constexpr int kContainerTrainId = 90;
inline constexpr int kContainerTrainRow = 4;
// The base names of the container models in "train\share"; null where the
// row has no model in that column.
extern const std::array<std::array<const char*, kContainerColumns>, kContainerRows> SharedModelNames;

// What a car target was last rendered from. Rendering is a function of
// these alone (the camera and the target size are fixed), so a target whose
// next rendering would be made from the same ones still holds its pixels and
// is not rendered again.
struct HeldCarPicture {
    bool valid = false;
    // ModelA, ModelB, the container and ModelC (null: not drawn).
    std::array<const CMeshItem*, 4> models{};
    uint32_t pitchBits = 0; // the angles' float bits, so -0 and 0 differ
    uint32_t yawBits = 0;
    int32_t lightFlag = 0;
    uint32_t shade = 0;

    bool operator==(const HeldCarPicture&) const = default;
};

// One slot's models, targets and per-car settings.
struct TrainModelRecord {
    const VehicleRecord* Vehicle = nullptr;
    int32_t VehicleId = 0;
    uint8_t Loaded = 0;
    uint8_t Turned = 0;   // 1: the train runs reversed
    uint8_t CarCount = 0; // the formation length
    // 1 when CarTargets are the record's own targets; 0 when they are the
    // shared ones, which the record must never release.
    uint8_t OwnsTargets = 0;
    std::array<uint8_t, kMaxFormationCars> CarLoad{};    // 1 or 2: containers shown
    std::array<uint8_t, kMaxFormationCars> CarVariant{}; // container row 0 to 4
    std::array<CRenderTarget*, kMaxFormationCars> CarTargets{};
    std::array<std::unique_ptr<CRenderTarget>, kMaxFormationCars> OwnTargets;
    // What each own target holds (the shared targets' are the set's).
    std::array<HeldCarPicture, kMaxFormationCars> OwnHeld{};
    // ModelA, ModelB and ModelC of each car-part entry (null: no model).
    std::array<std::array<CMeshItem*, 3>, kVehiclePartSlots> Models{};
};

class CTrainModelSet {
public:
    static constexpr int kTypes = 74;
    static constexpr int kTrainTypes = 60;
    static constexpr int kTargetSize = 128;
    static constexpr float kModelScale = 4.6f;
    // Below these many MB of display memory the train slots share targets
    // (without the low-video-memory option: below the larger one).
    static constexpr int kLowVideoMemoryMB = 128;
    static constexpr int kSharedVideoMemoryMB = 256;
    // Loaded records beyond the "TRAIN" setting that switch to shared targets
    // on a card below 256 MB, and the count below which the choice is made
    // again as at loading.
    static constexpr int kSwitchMargin = 14;
    static constexpr int kReconsiderBelow = 15;

    CTrainModelSet();
    virtual ~CTrainModelSet();
    CTrainModelSet(const CTrainModelSet&) = delete;
    CTrainModelSet& operator=(const CTrainModelSet&) = delete;

    // The set's initialisation: container models, view, black texture,
    // settings and the shared targets. 1.
    virtual int Load();
    // Releases every record, the view, the container models, the black
    // texture and the shared targets.
    virtual void Release();

    // Sets up a slot's record for a vehicle: 1 on success (also when it is
    // set up already, and for a type of 74 or above, which is ignored); 0
    // when the vehicle is not in the catalogue, a model is missing or a
    // target cannot be made, the record then unloaded.
    [[nodiscard]] int SetupType(int type, int vehicleId, int carCount);
    // 1 for types 0 to 73 (a record not set up is left alone); 0 otherwise.
    int ReleaseType(int type);
    // Random container rows 0 to 3 for the cars of a loaded record (row e for
    // the container train).
    void RandomizeCarVariants(int type);
    // Renders one car (angles in degrees: about X, then the yaw) into its
    // target and returns the target's texture; null for a type of 74 or
    // above, a car of 7 or above or a record not set up. A target that holds
    // the rendering of the same models, angles, light and shade is returned
    // as it is: rendering it again would clear it and so finish every
    // recorded draw that samples it, seen or not.
    gpu::TexturePtr RenderCar(int type, int car, const float angles[2], int lightFlag);
    // The car's target texture of a loaded record; null otherwise.
    [[nodiscard]] gpu::TexturePtr GetCarTarget(int type, int car) const;

    // The settings folder ("Kelvoria.ini"); empty: the application's.
    std::string settingsFolder;

    gpu::DevicePtr Device;
    std::array<TrainModelRecord, kTypes> Types;
    std::array<std::array<CMeshItem*, kContainerColumns>, kContainerRows> SharedModels{};
    gpu::Matrix World;
    std::unique_ptr<CRenderView> View;
    gpu::TexturePtr BlackTexture;
    int32_t SharedMode = 0;
    std::array<CRenderTarget, kMaxFormationCars> SharedTargets;
    std::array<HeldCarPicture, kMaxFormationCars> SharedHeld{};
    int32_t LoadedCount = 0;
    int32_t TrainSetting = 0;
    int32_t VideoMemory = 0;

private:
    // "SHARING" read (and written back as 0 or 1) with the display memory
    // and the low-video-memory option: whether the train slots share targets.
    int DecideSharedMode();
    void ClearRecord(TrainModelRecord& record);
    void ReleaseSharedModels();
    [[nodiscard]] bool CreateTarget(CRenderTarget& target) const;
    // What a record's car target holds; null for a target of neither kind.
    HeldCarPicture* HeldFor(TrainModelRecord& record, const CRenderTarget* target);
    // The shared targets' pictures forgotten: a model they were rendered
    // from may go with a record, and its memory serve another.
    void ForgetSharedPictures() { SharedHeld.fill(HeldCarPicture{}); }
};
