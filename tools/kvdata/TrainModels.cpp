#include "tools/kvdata/TrainModels.h"

#include "platform/os/TextCodec.h"
#include "tools/kvdata/XModelText.h"

namespace kvdata {

namespace {

// Car sizes in model units: 20 long (z), 6 wide, the body standing on an
// underframe 1 high; the front of the car lies toward +z.
constexpr float kHalfLength = 10.0f;
constexpr float kHalfWidth = 3.0f;
constexpr float kFrameHeight = 1.0f;

std::array<float, 4> Colour(uint32_t argb) {
    return {float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f, float(argb & 0xFF) / 255.0f, 1.0f};
}

// Windows with the lights on (by day the game draws them black).
constexpr std::array<float, 4> kWindowLight = {1.0f, 0.85f, 0.5f, 1.0f};
constexpr std::array<float, 4> kMarkerRed = {0.9f, 0.15f, 0.1f, 1.0f};
constexpr std::array<float, 4> kFrameGrey = {0.2f, 0.2f, 0.22f, 1.0f};
constexpr std::array<float, 4> kLampWhite = {1.0f, 0.95f, 0.75f, 1.0f};
// The rows a to e of the containers.
constexpr std::array<std::array<float, 4>, 5> kContainerColours = {{
    {0.8f, 0.3f, 0.15f, 1.0f},
    {0.2f, 0.45f, 0.75f, 1.0f},
    {0.25f, 0.6f, 0.3f, 1.0f},
    {0.85f, 0.75f, 0.2f, 1.0f},
    {0.85f, 0.85f, 0.85f, 1.0f},
}};

// The underframe with a bogie under each end, under every body.
XMesh Frame() {
    return Joined({ColouredBox({kHalfWidth - 0.5f, 0.3f, kHalfLength - 0.5f}, 0.7f, 0, kFrameGrey, false),
        ColouredBox({kHalfWidth - 1.0f, 0.35f, 2.0f}, 0, kHalfLength - 3.5f, kFrameGrey, false),
        ColouredBox({kHalfWidth - 1.0f, 0.35f, 2.0f}, 0, -(kHalfLength - 3.5f), kFrameGrey, false)});
}

// A mesh moved sideways.
XMesh Sideways(XMesh mesh, float x) {
    for (XVertex& v : mesh.vertices) v.x += x;
    return mesh;
}

// Two lamps at the front, one each side.
XMesh Lamps() {
    const XMesh lamp = ColouredBox({0.5f, 0.4f, 0.2f}, kFrameHeight + 0.8f, kHalfLength + 0.2f, kLampWhite, true);
    return Joined({Sideways(lamp, -(kHalfWidth - 1.0f)), Sideways(lamp, kHalfWidth - 1.0f)});
}

// A container of row r: one short box (column 1), a long one (column 2), a
// tall long one (column 3), standing on a flat wagon.
XMesh Container(int row, int column) {
    const float halfLength = column == 0 ? 4.5f : 9.0f;
    const float halfHeight = column == 2 ? 2.2f : 1.5f;
    return ColouredBox({kHalfWidth - 0.4f, halfHeight, halfLength}, kFrameHeight + 0.6f, 0,
        kContainerColours[std::size_t(row)], false);
}

} // namespace

void NameCarPart(CarPartEntry& part) {
    SetFieldText(part.ModelA, os::Utf8ToUtf16(kCarWindowModel));
    SetFieldText(part.ModelB, os::Utf8ToUtf16(kCarBodyModel));
    SetFieldText(part.ModelC, os::Utf8ToUtf16(kCarLampModel));
}

std::string CarBodyText(uint32_t colour, bool flatWagon) {
    if (flatWagon)
        return StaticModelText(
            Joined({ColouredBox({kHalfWidth, 0.3f, kHalfLength}, kFrameHeight, 0, Colour(colour), false), Frame()}));
    return StaticModelText(
        Joined({ColouredBox({kHalfWidth, 2.0f, kHalfLength}, kFrameHeight, 0, Colour(colour), false), Frame()}));
}

std::string CarWindowText(bool flatWagon) {
    if (flatWagon)
        return StaticModelText(ColouredBox({0.4f, 0.3f, 0.2f}, kFrameHeight, -(kHalfLength + 0.2f), kMarkerRed, true));
    return StaticModelText(
        ColouredBox({kHalfWidth + 0.05f, 0.6f, kHalfLength - 1.5f}, kFrameHeight + 2.2f, 0, kWindowLight, true));
}

bool WriteCarBody(const Context& ctx, const std::string& folder, uint32_t colour, bool flatWagon) {
    const bool body = WriteFile(ctx, folder + "/" + kCarBodyModel + ".x", CarBodyText(colour, flatWagon));
    return WriteFile(ctx, folder + "/" + kCarWindowModel + ".x", CarWindowText(flatWagon)) && body;
}

bool WriteSharedTrainModels(const Context& ctx) {
    const std::string share = "Train/share/";
    bool ok = WriteFile(ctx, share + kCarLampModel + ".x", StaticModelText(Lamps()));
    for (int row = 0; row < int(kContainerModels.size()); ++row)
        for (int column = 0; column < 3; ++column) {
            const char* name = kContainerModels[std::size_t(row)][std::size_t(column)];
            if (*name) ok = WriteFile(ctx, share + name + ".x", StaticModelText(Container(row, column))) && ok;
        }
    return ok;
}

} // namespace kvdata
