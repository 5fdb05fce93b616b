/*
 * Keeps the models of each train slot and renders single cars into textures that the map can draw
 * as sprites. Load prepares the device, view, shared targets and sharing mode, and has to run
 * before SetupType, which binds a slot to a vehicle's models and to either its own or the shared
 * targets. RenderCar then picks the part, container and angles for a car and draws only when these
 * differ from what the target holds. That record of held pictures is keyed by model addresses, so
 * it is forgotten whenever models may be released or replaced. LoadedCount and SharedMode tie the
 * slots together: setting up or releasing one can change how targets are given out.
 */
#include "transport/TrainModelSet.h"

#include "core/ProgramHost.h"
#include "core/SettingsFile.h"
#include "core/LifecycleTrace.h"
#include "core/OptionTable.h"
#include "core/Random.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/MeshCache.h"
#include "gfx/PaletteState.h"
#include "platform/gpux/Math2D.h"
#include "platform/os/TextCodec.h"
#include "transport/VehicleCatalog.h"

#include <algorithm>
#include <bit>

const std::array<std::array<const char*, kContainerColumns>, kContainerRows> SharedModelNames = {{
    {"cont01_a", "cont02_a", nullptr},
    {"cont01_b", "cont02_b", nullptr},
    {"cont01_c", "cont02_c", nullptr},
    {"cont01_d", "cont02_d", nullptr},
    {"cont01_e", "cont02_e", "cont03_e"},
}};

namespace {

constexpr const char* kTrainFolder = "train";
constexpr const char* kShareFolder = "share";
constexpr uint32_t kBlackPixel = 0xFF000000u;
constexpr int kBlackSide = 32;
// Random rows stop before row e, which stays with the container train.
constexpr int kContainerVariants = 4;

// The camera every car is rendered with.
constexpr float kCameraPitch = -52.0f;
constexpr float kCameraHeight = 32.0f;
constexpr float kCameraDistance = 50.0f;
constexpr float kTurnAround = 180.0f;

CMeshItem* ModelByName(const std::string& baseName) {
    CMeshCache* meshes = SingletonTable.meshCache;
    return meshes ? meshes->GetByBaseName(baseName, CTrainModelSet::kModelScale) : nullptr;
}

// The pointer is nulled even when the mesh cache is already gone, so releasing it again does
// nothing.
void ReleaseModel(CMeshItem*& model) {
    if (model)
        if (CMeshCache* meshes = SingletonTable.meshCache) meshes->Release(model);
    model = nullptr;
}

// A car part's model from the vehicle's folder, else from "train\share".
CMeshItem* CarPartModel(const std::string& vehicleFolder, const std::string& name) {
    CMeshCache* meshes = SingletonTable.meshCache;
    if (!meshes) return nullptr;
    const std::string candidates[] = {
        vehicleFolder + "\\" + name, std::string(kTrainFolder) + "\\" + kShareFolder + "\\" + name};
    return meshes->GetByBaseNames(candidates, CTrainModelSet::kModelScale);
}

// Without a palette state the shade of a default light colour is used, so cars can still be
// rendered.
uint32_t CurrentLightShade() {
    const CPaletteState* palette = SingletonTable.paletteState;
    return palette ? palette->lightColour.shade : LightColour{}.shade;
}

} // namespace

CTrainModelSet::CTrainModelSet() { TraceLifecycle("+CTrainModelSet"); }

CTrainModelSet::~CTrainModelSet() {
    // Release is virtual, but from a destructor this class's version runs. A derived class has to
    // free its own resources in its own destructor.
    Release();
    TraceLifecycle("-CTrainModelSet");
}

// Returns 1 even when the view, the black texture or a target could not be made; the drawing code
// copes with what is absent.
int CTrainModelSet::Load() {
    const CD3DDevice* d3d = SingletonTable.d3dDevice;
    Device = d3d ? d3d->device : nullptr;
    // The pointers are cleared here without giving the models back to the cache, so a set already
    // in use needs Release first.
    for (TrainModelRecord& record : Types) ClearRecord(record);
    for (auto& row : SharedModels) row.fill(nullptr);

    for (int row = 0; row < kContainerRows; ++row)
        for (int column = 0; column < kContainerColumns; ++column) {
            const char* name = SharedModelNames[std::size_t(row)][std::size_t(column)];
            if (!name) continue;
            CMeshItem* model = ModelByName(std::string(kTrainFolder) + "\\" + kShareFolder + "\\" + name);
            if (!model) {
                // Trains then run without containers.
                ReleaseSharedModels();
                // The break leaves only the inner loop; the row set to its limit ends the outer
                // one too.
                row = kContainerRows;
                break;
            }
            SharedModels[std::size_t(row)][std::size_t(column)] = model;
        }

    World = gpu::Matrix::Identity();
    View = std::make_unique<CRenderView>();
    if (!View->CreateOrtho(kTargetSize, kTargetSize)) {
        // Without a view RenderCar returns the target's texture undrawn. The black texture, the
        // settings and the shared targets are skipped as well.
        View.reset();
        return 1;
    }
    // The camera is not part of HeldCarPicture. If it ever varied between cars it would have to be
    // added there, or old pictures would be taken as current.
    View->target = {0.0f, 0.0f, 0.0f};
    View->pitch = kCameraPitch;
    View->yaw = 0.0f;
    View->sideOffset = 0.0f;
    View->heightOffset = kCameraHeight;
    View->distance = kCameraDistance;
    View->UpdateCamera();

    if (Device &&
        gpu::Succeeded(Device->CreateTexture(
            kBlackSide, kBlackSide, 0, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, BlackTexture))) {
        gpu::LockedRect locked;
        if (gpu::Succeeded(BlackTexture->LockRect(0, locked, nullptr))) {
            for (int y = 0; y < kBlackSide; ++y) {
                // Rows are stepped by the locked pitch in bytes, which may be larger than the 32 ×
                // 4 = 128 bytes of pixels.
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
                std::fill(row, row + kBlackSide, kBlackPixel);
            }
            (void)BlackTexture->UnlockRect(0);
        }
    }

    CSettingsFile settings = OpenSettingsIn(settingsFolder);
    TrainSetting =
        settings.ReadClampedInt(kSettingsRenderTexTrain, kSettingsRenderTexTrainMin, kSettingsRenderTexTrainMax, true);
    // Read before DecideSharedMode, which compares this member with its limits.
    VideoMemory = ::VideoMemory();
    SharedMode = DecideSharedMode();

    ForgetSharedPictures();
    // The first failure ends the loop and leaves the later targets uncreated. SetupType does not
    // test the shared targets, so a slot that uses them is still set up.
    for (CRenderTarget& target : SharedTargets)
        if (!CreateTarget(target)) break;
    LoadedCount = 0;
    return 1;
}

void CTrainModelSet::Release() {
    // The slots go first, while the rest of the set is intact: ReleaseType may call
    // DecideSharedMode, which opens the settings file again.
    for (int type = 0; type < kTypes; ++type) (void)ReleaseType(type);
    View.reset();
    ReleaseSharedModels();
    BlackTexture = nullptr;
    for (CRenderTarget& target : SharedTargets) target.Release();
    ForgetSharedPictures();
}

int CTrainModelSet::DecideSharedMode() {
    CSettingsFile settings = OpenSettingsIn(settingsFolder);
    const int sharing = settings.ReadSwitch(kSettingsRenderTexSharing, true);
    const bool lowMemoryOption = OptionValue(OptionId::LowVideoMemory) == 1;
    // Any one of the three conditions is enough to share. 100 MB always shares; 200 MB shares
    // unless the low-memory option is on; at 512 MB, or 200 MB with the option, the setting alone
    // decides.
    return VideoMemory < kLowVideoMemoryMB || (VideoMemory < kSharedVideoMemoryMB && !lowMemoryOption) || sharing ? 1
                                                                                                                  : 0;
}

// Frees the own targets but only forgets the models, so a loaded record's models must be given
// back first, as ReleaseType does.
void CTrainModelSet::ClearRecord(TrainModelRecord& record) {
    for (auto& target : record.OwnTargets) target.reset();
    record = TrainModelRecord{};
}

void CTrainModelSet::ReleaseSharedModels() {
    for (auto& row : SharedModels)
        for (CMeshItem*& model : row) ReleaseModel(model);
}

// Matches by address. The caller must pass a target that is not null, since a null would match the
// first empty own slot.
HeldCarPicture* CTrainModelSet::HeldFor(TrainModelRecord& record, const CRenderTarget* target) {
    for (std::size_t c = 0; c < SharedTargets.size(); ++c)
        if (target == &SharedTargets[c]) return &SharedHeld[c];
    for (std::size_t c = 0; c < record.OwnTargets.size(); ++c)
        if (target == record.OwnTargets[c].get()) return &record.OwnHeld[c];
    return nullptr;
}

bool CTrainModelSet::CreateTarget(CRenderTarget& target) const {
    return Device && target.Create(Device, kTargetSize, kTargetSize, gpu::Format::A8R8G8B8) == 1;
}

int CTrainModelSet::SetupType(int type, int vehicleId, int carCount) {
    if (type < 0) return 0;
    if (type >= kTypes) return 1;
    TrainModelRecord& record = Types[std::size_t(type)];
    // A loaded record is kept without comparing the vehicle. To change a slot's vehicle, call
    // ReleaseType first.
    if (record.Loaded) return 1;
    // The new record's models may take the memory of models released
    // before: what the shared targets hold is not known by its models any
    // more.
    ForgetSharedPictures();
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    const VehicleRecord* vehicle = catalog ? catalog->FindRecord(vehicleId) : nullptr;
    // A vehicle the catalogue does not hold has no models to show.
    if (!vehicle) return 0;

    ClearRecord(record);
    record.Vehicle = vehicle;
    record.VehicleId = vehicleId;
    // Set before the first step that can fail: ReleaseType passes over a record that is not
    // loaded, and the cleanup below would then leave models and the count behind.
    record.Loaded = 1;
    record.CarCount = uint8_t(std::clamp(carCount, 0, kMaxFormationCars));
    // Counted from here, so that a failed setup's release balances it.
    ++LoadedCount;

    bool ok = true;
    // Taken from the vehicle's longest formation and not from carCount, so each position the
    // vehicle can have gets a target.
    const int positions = std::clamp(vehicle->MaxFormation, 0, kMaxFormationCars);
    if (type < kTrainTypes && SharedMode == 0) {
        record.OwnsTargets = 1;
        for (int c = 0; c < positions && ok; ++c) {
            auto target = std::make_unique<CRenderTarget>();
            ok = CreateTarget(*target);
            // The plain pointer is taken before the move; the target keeps its address when the
            // owner changes.
            record.CarTargets[std::size_t(c)] = target.get();
            record.OwnTargets[std::size_t(c)] = std::move(target);
        }
    } else {
        for (int c = 0; c < positions; ++c) record.CarTargets[std::size_t(c)] = &SharedTargets[std::size_t(c)];
    }

    const std::string folder = catalog->GetVehicleFolder(vehicleId);
    const int parts = std::clamp(vehicle->PartCount, 0, kVehiclePartSlots);
    for (int e = 0; e < parts && ok; ++e) {
        const CarPartEntry& entry = vehicle->Parts[std::size_t(e)];
        const std::u16string_view names[3] = {
            FieldText(entry.ModelA), FieldText(entry.ModelB), FieldText(entry.ModelC)};
        for (int m = 0; m < 3 && ok; ++m) {
            // An empty name is allowed and leaves a null that is not drawn. A name whose model
            // cannot be found fails the whole setup.
            if (names[m].empty()) continue;
            CMeshItem* model = CarPartModel(folder, os::Utf16ToUtf8(names[m]));
            record.Models[std::size_t(e)][std::size_t(m)] = model;
            ok = model != nullptr;
        }
    }
    if (!ok) {
        (void)ReleaseType(type);
        return 0;
    }
    RandomizeCarVariants(type);

    // With a TrainSetting of 10 the 24th loaded record sets this off, link trains counted too. All
    // train slots that own targets then give them up at once.
    if (LoadedCount >= TrainSetting + kSwitchMargin && SharedMode == 0 && VideoMemory < kSharedVideoMemoryMB) {
        for (int t = 0; t < kTrainTypes; ++t) {
            TrainModelRecord& r = Types[std::size_t(t)];
            if (!r.Loaded || !r.OwnsTargets) continue;
            for (auto& target : r.OwnTargets) target.reset();
            r.OwnHeld.fill(HeldCarPicture{});
            r.OwnsTargets = 0;
            // Replaces the addresses of the targets just freed. Positions that had no target stay
            // null, so RenderCar still refuses them.
            for (int c = 0; c < kMaxFormationCars; ++c)
                r.CarTargets[std::size_t(c)] = r.CarTargets[std::size_t(c)] ? &SharedTargets[std::size_t(c)] : nullptr;
        }
        SharedMode = 1;
    }
    return 1;
}

int CTrainModelSet::ReleaseType(int type) {
    if (type < 0 || type >= kTypes) return 0;
    TrainModelRecord& record = Types[std::size_t(type)];
    if (!record.Loaded) return 1;
    // Models go back to the cache while the record still knows them; ClearRecord wipes the
    // pointers.
    for (auto& entry : record.Models)
        for (CMeshItem*& model : entry) ReleaseModel(model);
    // Own targets go with the record; shared ones stay with the set, their
    // pictures made from models that go now.
    ClearRecord(record);
    ForgetSharedPictures();
    --LoadedCount;
    // At 14 loaded records or fewer the mode is decided anew. It applies to later setups; records
    // already set up keep the targets they have, which OwnsTargets tells apart.
    if (LoadedCount < kReconsiderBelow && type < kTrainTypes) SharedMode = DecideSharedMode();
    return 1;
}

// No picture has to be invalidated here: the container model is part of the comparison in
// RenderCar, so a new row that changes the model shown leads to a new rendering.
void CTrainModelSet::RandomizeCarVariants(int type) {
    if (type < 0 || type >= kTypes) return;
    TrainModelRecord& record = Types[std::size_t(type)];
    if (!record.Loaded || !record.Vehicle) return;
    const int positions = std::clamp(record.Vehicle->MaxFormation, 0, kMaxFormationCars);
    for (int c = 0; c < positions; ++c)
        record.CarVariant[std::size_t(c)] =
            uint8_t(record.VehicleId == kContainerTrainId ? kContainerTrainRow : GameRandom() % kContainerVariants);
}

// Renders nothing. With shared targets the texture may hold the same car position of another slot.
gpu::TexturePtr CTrainModelSet::GetCarTarget(int type, int car) const {
    if (type < 0 || type >= kTypes || car < 0 || car >= kMaxFormationCars) return nullptr;
    const TrainModelRecord& record = Types[std::size_t(type)];
    const CRenderTarget* target = record.Loaded ? record.CarTargets[std::size_t(car)] : nullptr;
    return target ? target->texture : nullptr;
}

gpu::TexturePtr CTrainModelSet::RenderCar(int type, int car, const float angles[2], int lightFlag) {
    if (type < 0 || type >= kTypes || car < 0 || car >= kMaxFormationCars) return nullptr;
    TrainModelRecord& record = Types[std::size_t(type)];
    if (!record.Loaded || !record.Vehicle) return nullptr;
    CRenderTarget* target = record.CarTargets[std::size_t(car)];
    if (!target) return nullptr;

    const VehicleRecord& vehicle = *record.Vehicle;
    // Formations are stored by length less one, so four cars use entry 3. A count of 0 is read as
    // one car.
    const int n = std::clamp(int(record.CarCount), 1, kMaxFormationCars);
    const FormationBlock& block = vehicle.Formations[std::size_t(n - 1)];
    const bool carTurned = block.CarTurned[std::size_t(car)] == 1;
    // Part indices come from the vehicle file: one beyond the table draws
    // nothing.
    int e = block.CarPart[std::size_t(car)];
    if (carTurned && e < kVehiclePartSlots) e = vehicle.Parts[std::size_t(e)].TurnedPart;
    // Starts from the result of the lookup above, so a turned car in a reversed train goes through
    // TurnedPart twice. The index is tested again because the first lookup may have led outside
    // the table.
    if (record.Turned == 1 && e < kVehiclePartSlots) e = vehicle.Parts[std::size_t(e)].TurnedPart;
    const bool partInTable = e >= 0 && e < kVehiclePartSlots;

    // An angle of 90 gives -90, or 90 for a turned car. A reversed train changes only the part
    // here, not the yaw.
    const float yaw = -angles[1] + (carTurned ? kTurnAround : 0.0f);
    World = gpux::MatrixMultiply(gpux::MatrixRotationX(angles[0] * CRenderViewBase::kDegreesToRadians),
        gpux::MatrixRotationY(yaw * CRenderViewBase::kDegreesToRadians));

    const std::array<CMeshItem*, 3> none{};
    const std::array<CMeshItem*, 3>& models = partInTable ? record.Models[std::size_t(e)] : none;
    const uint32_t shade = CurrentLightShade();
    CMeshItem* container = nullptr;
    const int load = record.CarLoad[std::size_t(car)];
    if (load == 1 || load == 2) {
        int column = load - 1;
        // Load 1 takes column 0 and load 2 column 1. A container train's car with load 1 and
        // capacity 1 takes column 2, which has a name only in row e, the row that train uses.
        if (record.VehicleId == kContainerTrainId && load == 1 && block.CarCapacity[std::size_t(car)] == 1) column = 2;
        const int row = std::min<int>(record.CarVariant[std::size_t(car)], kContainerRows - 1);
        container = SharedModels[std::size_t(row)][std::size_t(column)];
    }
    HeldCarPicture wanted;
    wanted.valid = true;
    // ModelC counts only with the light on, as it is not drawn otherwise. Whatever else comes to
    // affect the drawing below must be added to this comparison.
    wanted.models = {models[0], models[1], container, lightFlag ? models[2] : nullptr};
    wanted.pitchBits = std::bit_cast<uint32_t>(angles[0]);
    wanted.yawBits = std::bit_cast<uint32_t>(yaw);
    wanted.lightFlag = lightFlag;
    wanted.shade = shade;
    HeldCarPicture* held = HeldFor(record, target);
    if (held && *held == wanted) return target->texture;

    if (!View || !View->BeginRender(*target)) return target->texture;
    // Noted only once rendering has begun. If BeginRender fails, the old entry stays and the next
    // call with these values tries again.
    if (held) *held = wanted;
    // With the light off ModelA is drawn through the black texture, with it on in the ordinary
    // way.
    if (CMeshItem* a = models[0]) {
        if (lightFlag)
            CRenderView::CallWithView1(*View, *a, World);
        else
            CRenderView::CallWithView(*View, *a, World, BlackTexture);
    }
    if (CMeshItem* b = models[1]) {
        // The ambient light is set for this model alone and switched off after it, so it does not
        // carry over to ModelC.
        SetAmbientLight(*View, shade);
        CRenderView::CallWithView1(*View, *b, World);
        SetLightingOff(*View);
    }
    if (container) {
        SetAmbientLight(*View, shade);
        CRenderView::CallWithView1(*View, *container, World);
        SetLightingOff(*View);
    }
    if (CMeshItem* c = models[2])
        if (lightFlag) CRenderView::CallWithView1(*View, *c, World);
    // Closes the BeginRender above; a return added between the two would leave the rendering open.
    View->EndRender();
    return target->texture;
}
