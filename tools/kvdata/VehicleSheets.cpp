// The vehicle sheets are drawn from the lanes the game looks the frames up
// in (transport/RoadSprites.h), so every frame shows its vehicle where the
// lane puts it. A vehicle is a box a fifth of a cell long seen from the
// isometric view: its sides in a darker shade, its roof in the sheet's
// colour.
#include "tools/kvdata/VehicleSheets.h"

#include "platform/gpux/ImageFile.h"
#include "transport/RoadSprites.h"

#include <cmath>
#include <cstdio>

namespace kvdata {

namespace {

constexpr float kSheetHalfLength = 0.11f;
constexpr float kSheetHalfWidth = 0.06f;
constexpr int kBodyHeight = 6; // rows between the ground and the roof

// The cell point under a frame pixel: the inverse of the isometric
// projection column = 25 + 38u - 25v, row = 19 + 19u + 25v.
void CellPointAt(float column, float row, float& u, float& v) {
    const float c = column - float(kRoadFrameCornerColumn), r = row - float(kRoadFrameTop);
    u = (c + r) / 57.0f;
    v = (38.0f * r - 19.0f * c) / 1425.0f;
}

// Where a cell point lies in a vehicle's frame: along its heading and across.
void VehicleAxes(const RoadSpritePose& pose, float u, float v, float& along, float& across) {
    const float du = u - pose.u, dv = v - pose.v;
    along = du * pose.dirU + dv * pose.dirV;
    across = -du * pose.dirV + dv * pose.dirU;
}

bool InFootprint(const RoadSpritePose& pose, float column, float row) {
    float u = 0, v = 0, along = 0, across = 0;
    CellPointAt(column, row, u, v);
    VehicleAxes(pose, u, v, along, across);
    return std::fabs(along) <= kSheetHalfLength && std::fabs(across) <= kSheetHalfWidth;
}

uint32_t Darker(uint32_t argb) {
    const uint32_t r = ((argb >> 16) & 0xFF) * 3 / 5, g = ((argb >> 8) & 0xFF) * 3 / 5, b = (argb & 0xFF) * 3 / 5;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

void DrawFrame(std::vector<uint32_t>& pixels, int frame, uint32_t body, uint32_t roof, bool lights) {
    const RoadSpritePose pose = GetRoadSpritePose(frame);
    if (!pose.used) return;
    const int x0 = (frame % kRoadFramesPerRow) * kRoadFrameSide, y0 = (frame / kRoadFramesPerRow) * kRoadFrameSide;
    for (int row = 0; row < kRoadFrameSide; ++row)
        for (int column = 0; column < kRoadFrameSide; ++column) {
            const float cx = float(column) + 0.5f, cy = float(row) + 0.5f;
            uint32_t colour = 0;
            if (lights) {
                // Head lights at the front corners, tail lights at the back,
                // at half the body's height.
                float u = 0, v = 0, along = 0, across = 0;
                CellPointAt(cx, cy + float(kBodyHeight) / 2, u, v);
                VehicleAxes(pose, u, v, along, across);
                if (std::fabs(std::fabs(across) - kSheetHalfWidth * 0.6f) < 0.02f) {
                    if (std::fabs(along - kSheetHalfLength) < 0.02f) colour = 0xFFFFF4C0u;
                    if (std::fabs(along + kSheetHalfLength) < 0.02f) colour = 0xFFFF3020u;
                }
            } else if (InFootprint(pose, cx, cy + float(kBodyHeight))) {
                colour = roof;
            } else {
                for (int h = 0; h < kBodyHeight && colour == 0; ++h)
                    if (InFootprint(pose, cx, cy + float(h))) colour = body;
            }
            if (colour) pixels[std::size_t(y0 + row) * kRoadSheetSide + std::size_t(x0 + column)] = colour;
        }
}

// A filled disc of a colour in a frame of the signal sheet.
void Disc(std::vector<uint32_t>& pixels, int frame, float cx, float cy, float radius, uint32_t colour) {
    const int x0 = (frame % kRoadFramesPerRow) * kRoadFrameSide, y0 = (frame / kRoadFramesPerRow) * kRoadFrameSide;
    for (int row = 0; row < kRoadFrameSide; ++row)
        for (int column = 0; column < kRoadFrameSide; ++column) {
            const float dx = float(column) + 0.5f - cx, dy = float(row) + 0.5f - cy;
            if (dx * dx + dy * dy <= radius * radius)
                pixels[std::size_t(y0 + row) * kSignalSheetWidth + std::size_t(x0 + column)] = colour;
        }
}

// The screen point of a cell point in a frame, raised by some rows.
void FramePoint(float u, float v, float raise, float& column, float& row) {
    column = float(kRoadFrameCornerColumn) + 38.0f * u - 25.0f * v;
    row = float(kRoadFrameTop) + 19.0f * u + 25.0f * v - raise;
}

// Posts (frames 10 to 13 for a T junction's four turns, 14 for a crossing)
// stand at the corners of the road; lamps (0 to 7 for the T junction, 8 and
// 9 for the crossing) shine green toward the traffic that may go and red
// toward the traffic that waits.
std::vector<uint32_t> SignalSheetPixels() {
    std::vector<uint32_t> pixels(std::size_t(kSignalSheetWidth) * kSignalSheetHeight, 0);
    constexpr float kCorners[4][2] = {{0.15f, 0.15f}, {0.85f, 0.15f}, {0.85f, 0.85f}, {0.15f, 0.85f}};
    const auto post = [&](int frame, float u, float v) {
        float column = 0, row = 0;
        FramePoint(u, v, 0, column, row);
        for (float r = 0; r < 14; r += 1.0f) Disc(pixels, frame, column, row - r, 1.2f, 0xFF505458u);
    };
    for (int k = 0; k < 4; ++k) post(10 + k, kCorners[k][0], kCorners[k][1]);
    for (const auto& c : kCorners) post(14, c[0], c[1]);
    constexpr uint32_t kGreen = 0xFF30FF60u, kRed = 0xFFFF3828u;
    // The lamps of the T junction: {phase 0, phase 1} frames by the turn k.
    constexpr int kLamps[2][4] = {{4, 1, 6, 3}, {0, 5, 2, 7}};
    for (int phase = 0; phase < 2; ++phase)
        for (int k = 0; k < 4; ++k) {
            float column = 0, row = 0;
            FramePoint(kCorners[k][0], kCorners[k][1], 14, column, row);
            const int frame = kLamps[phase][k];
            Disc(pixels, frame, column - 1.5f, row, 1.5f, phase ? kGreen : kRed);
            Disc(pixels, frame, column + 1.5f, row, 1.5f, phase ? kRed : kGreen);
        }
    for (int phase = 0; phase < 2; ++phase)
        for (const auto& c : kCorners) {
            float column = 0, row = 0;
            FramePoint(c[0], c[1], 14, column, row);
            Disc(pixels, 8 + phase, column - 1.5f, row, 1.5f, phase ? kGreen : kRed);
            Disc(pixels, 8 + phase, column + 1.5f, row, 1.5f, phase ? kRed : kGreen);
        }
    return pixels;
}

} // namespace

std::vector<uint32_t> VehicleSheetPixels(uint32_t body, uint32_t roof, bool lights) {
    std::vector<uint32_t> pixels(std::size_t(kRoadSheetSide) * kRoadSheetSide, 0);
    for (int frame = 0; frame < kRoadFrameCount; ++frame) DrawFrame(pixels, frame, body, roof, lights);
    return pixels;
}

bool WriteVehicleSheets(const Context& ctx) {
    struct Sheet {
        const char* path;
        uint32_t roof;
        bool lights;
    };
    const Sheet sheets[] = {
        {"Graphics/vehicle/tr_h01_p01.tga", 0xFFE8B020u, false},
        {"Graphics/vehicle/tr_h02_p01.tga", 0xFFD87018u, false},
        {"Graphics/vehicle/sd_h01_p01.tga", 0xFFF0F0F0u, false},
        {"Graphics/vehicle/sd_h02_p01.tga", 0xFFC02830u, false},
        {"Graphics/vehicle/tr_h01_p01_m.tga", 0, true},
        {"Graphics/vehicle/sd_h01_p01_m.tga", 0, true},
    };
    bool ok = true;
    for (const Sheet& s : sheets) {
        const std::vector<uint32_t> pixels = VehicleSheetPixels(Darker(s.roof), s.roof, s.lights);
        ok = WriteFile(ctx, s.path, gpux::EncodeTga32(pixels.data(), kRoadSheetSide, kRoadSheetSide)) && ok;
    }
    const std::vector<uint32_t> signal = SignalSheetPixels();
    ok = WriteFile(ctx, "Graphics/vehicle/sig_light.tga",
             gpux::EncodeTga32(signal.data(), kSignalSheetWidth, kSignalSheetHeight)) &&
        ok;
    return ok;
}

} // namespace kvdata
