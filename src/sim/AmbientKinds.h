#pragma once
// The seven ambient object kinds on the common object (AmbientObject.h):
// the jet (AmbientJet.h), the UFO, Santa, the airship, the helicopter, the
// gulls and the whale (AmbientWhale.h).
//
// Each kind has a row of constants: how it is drawn (overlay pass or cell
// lists), its on-screen margin, its speed, its render target's side, the
// camera of its render view, whether its light is copied into the view, and
// its model with the scale it is loaded at. The jet, the UFO, the airship
// and the helicopter are static meshes drawn lit; Santa, the gulls and the
// whale are animated skinned meshes whose animation runs with the steps of
// each update. An object whose model does not load has no render view: it
// still moves and sounds but is never drawn.
#include "sim/AmbientObject.h"

#include <array>
#include <cstdint>
#include <memory>

class CMeshItem;
class CSkinMesh;

struct AmbientKindConstants {
    int32_t overlay;
    int32_t sizeClass;
    float speed;
    int32_t targetSide; // the square render target's side in pixels
    float cameraHeight, cameraDistance;
    bool lit;        // the object's light is copied into the view
    bool clearWhite; // the view clears to white with alpha 0 (else the view's default)
    bool skinned;
    const char* model;  // base name
    const char* second; // the helicopter's rotor; null for the others
    float modelScale;   // the load's scale argument
};

inline constexpr std::array<AmbientKindConstants, kAmbientKindCount> AmbientKindTable = {{
    {1, 2, 6.0f, 512, 0.0f, 200.0f, true, true, false, "Model\\jet\\jet", nullptr, 5.0f},
    {1, 0, 6.0f, 128, -14.0f, 60.0f, true, true, false, "Model\\ufo\\ufo", nullptr, 6.4f},
    {1, 1, 1.0f, 256, 0.0f, 160.0f, true, false, true, "Model\\santa\\santa", nullptr, 1.0f},
    {1, 1, 1.0f, 256, 48.0f, 100.0f, true, false, false, "Model\\airship\\airship", nullptr, 3.2f},
    {1, 0, 3.0f, 128, 30.0f, 60.0f, true, true, false, "Model\\heri\\heri", "Model\\heri\\heri_b", 12.0f},
    {1, 1, 2.0f, 256, 0.0f, 100.0f, false, true, true, "Model\\kamome\\kamome", nullptr, 1.0f},
    {0, 0, 0.25f, 256, 0.0f, 40.0f, false, false, true, "Model\\whale\\whale", nullptr, 3.0f},
}};

// The point sounds of the kinds.
enum AmbientSound : int32_t {
    kWhaleSound = 2,
    kWhaleWanderSound = 3,
    kJetSound = 4,
    kAirshipSound = 5,
    kHelicopterSound = 6,
    kGullSound = 7,
    kUfoSound = 8,
    kSantaSound = 9,
};

// The chance in 1,001 per update that a flying gull's or a swimming whale's
// sound starts.
inline constexpr int kFlightSoundChances = 4;

// What the kinds share: their constants, their picture and their sounds.
class CAmbientKindObject : public CAmbientObject {
public:
    CAmbientKindObject(CAmbientObjectManager& manager, int objectKind);

    void Reset() override;
    void Release() override;

protected:
    // Loads the model and, when it loads, makes the render view with the
    // kind's camera (the constructor of every kind runs it).
    void MakePicture();
    [[nodiscard]] const AmbientKindConstants& Constants() const { return AmbientKindTable[std::size_t(kindOfObject)]; }
    // The sound moved to the object's cell, or started again when it has
    // stopped.
    void KeepSoundUp(int soundKind);
    // A chance of `chances` in 1,001 per call that the sound starts when
    // none of the object's plays.
    [[nodiscard]] static bool Chance(int chances);
    void StartSoundByChance(int soundKind, int chances);
    // A state of the kind's own; one the kind never takes (only a damaged
    // saved game holds it) ends the object, which could not move on.
    [[nodiscard]] int KindState(int n, bool last) override;

    const int32_t kindOfObject;
};

// The kinds drawn as static meshes, lit by the object's light.
class CAmbientMeshObject : public CAmbientKindObject {
public:
    CAmbientMeshObject(CAmbientObjectManager& manager, int objectKind);
    ~CAmbientMeshObject() override;

    void DrawModel(float heading) override;
    [[nodiscard]] int LoadModel() override;
    void ReleaseModel() override;

protected:
    // The model turned by heading + π (and by the kind's own extra turn of
    // its second mesh), drawn between the view's BeginRender and EndRender.
    [[nodiscard]] virtual gpu::Matrix World(float heading) const;
    [[nodiscard]] virtual gpu::Matrix SecondWorld(float heading) const { return World(heading); }

    CMeshItem* mesh = nullptr;
    CMeshItem* secondMesh = nullptr;
};

// The kinds drawn as animated skinned meshes; the animation advances by the
// update's step count times the kind's rate.
class CAmbientSkinnedObject : public CAmbientKindObject {
public:
    CAmbientSkinnedObject(CAmbientObjectManager& manager, int objectKind, float animationRate, float drawScale);
    ~CAmbientSkinnedObject() override;

    [[nodiscard]] int Step(int count) override;
    void DrawModel(float heading) override;
    [[nodiscard]] int LoadModel() override;
    void ReleaseModel() override;

    int32_t stepCount = 0;
    const float modelScale;

protected:
    const float animationRate;
    std::unique_ptr<CSkinMesh> skin;
};

class CUfo final : public CAmbientMeshObject {
public:
    explicit CUfo(CAmbientObjectManager& manager);
    void Reset() override;
    [[nodiscard]] int Start(int32_t serial, const std::vector<AmbientRoutePoint>& route, int mode) override;
    [[nodiscard]] int FlightStep(int n, bool last) override;
    // The UFO's spin in radians a step.
    static constexpr float kSpinPerStep = 0.13962634f;
};

class CSanta final : public CAmbientSkinnedObject {
public:
    explicit CSanta(CAmbientObjectManager& manager);
    void Reset() override;
    [[nodiscard]] int Start(int32_t serial, const std::vector<AmbientRoutePoint>& route, int mode) override;
    [[nodiscard]] int FlightStep(int n, bool last) override;
    [[nodiscard]] int HasNextPoint(int index) override;
    [[nodiscard]] uint32_t GetVertexColour() const override;

    float alpha = 1.0f;
};

class CAirship final : public CAmbientMeshObject {
public:
    explicit CAirship(CAmbientObjectManager& manager);
    [[nodiscard]] int Start(int32_t serial, const std::vector<AmbientRoutePoint>& route, int mode) override;
    [[nodiscard]] int FlightStep(int n, bool last) override;
};

class CHelicopter final : public CAmbientMeshObject {
public:
    explicit CHelicopter(CAmbientObjectManager& manager);
    void Reset() override;
    [[nodiscard]] int Start(int32_t serial, const std::vector<AmbientRoutePoint>& route, int mode) override;
    [[nodiscard]] int FlightStep(int n, bool last) override;
    // The rotor's turn in radians a flight step.
    static constexpr float kRotorPerStep = 0.06981317f;

    int32_t stepCount = 0;
    float rotorAngle = 0.0f;

protected:
    [[nodiscard]] gpu::Matrix SecondWorld(float heading) const override;
};

class CGull final : public CAmbientSkinnedObject {
public:
    explicit CGull(CAmbientObjectManager& manager);
    [[nodiscard]] int FlightStep(int n, bool last) override;
};
