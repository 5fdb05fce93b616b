// The structure and object layer of the map view: what stands on a map cell,
// level by level after the ground. Structures are drawn as strips of their
// pictures (CStructureSprites); the lit forms of lit structures follow each
// column's TimedStructureRecord, which drawing advances once per game minute;
// train cars come from the cell's object list, road vehicles, ships and
// ambient objects from their owners. A level crossing's train mark is drawn
// as a closed crossing and cleared here.
#include "mapview/MapView.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "gfx/PaletteState.h"
#include "gfx/ScreenPolygon.h"
#include "gfx/ScreenPrimitives.h"
#include "mapview/MapViewObjectsDetail.h"
#include "sim/AmbientObjectManager.h"
#include "sim/Calendar.h"
#include "transport/RoadTraffic.h"
#include "transport/ShipManager.h"
#include "transport/StationList.h"
#include "transport/TrainFleet.h"
#include "world/BuildTool.h"
#include "world/CellRules.h"
#include "world/ConstructionMap.h"
#include "world/CraneModel.h"
#include "world/Land.h"
#include "world/StructureSprites.h"
#include "world/StructureTable.h"
#include "world/TileRenderer.h"
#include "world/TrackLaying.h"
#include "world/TypeClassification.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace {

constexpr int kFullAlpha = 255;
// Levels at and above it show everything: the level cut is off.
constexpr int kNoCutLevel = 16;
// With level display off, or set to 12 or more, the object pass runs up to this level.
constexpr int kLastDisplayLevel = 15;
// A displayed level from 12 up is treated as 15 for both the last level drawn and the cut. The
// result is 15, not kNoCutLevel, so HiddenByCut still compares heights with it.
constexpr int kLevelDisplayTop = 12;

// Track subtypes this layer treats apart.
constexpr int kRampFoot = 1;   // the lower part of a ramp
constexpr int kTrackThree = 3; // shown below ground like the ramp foot
// Track subtypes 64 to 91 carry their direction in the subtype itself. TurnTrackPiece recodes them
// with RotateTypeCode and draws the result unrotated; other track subtypes keep their code and use
// the sprite rotation.
constexpr int kFirstTurnedPiece = 64;
constexpr int kLastTurnedPiece = 91;
// Subtypes 215 to 218 are drawn only where the ground is at or above their level, and they also
// escape the hidden result that a lower level leaves behind at the end of DrawTileStructure.
constexpr int kFirstSlopeHole = 215;
constexpr int kSlopeHoleWithoutFront = 217;
constexpr int kLastSlopeHole = 218;
constexpr int kSlopeHoleFrontSubtype = 6; // (7, 6) over the slope holes
// Added to a crossing's subtype while it is occupied or marked, giving the closed picture.
constexpr int kOccupiedCrossingShift = 2;
constexpr int kCrossingFrontShift = 3;
// Equals the two other shifts together: a crossing S drawn closed as S + 2 has its front piece at
// S + 2 + 3 = S + 5, while an open one has it at S + 3.
constexpr int kOccupiedCrossingFrontShift = 5;
constexpr int kTunnelCoverEven = 37;
constexpr int kTunnelCoverOdd = 32;
// The company structure with beacon lights, and the warning-light texture.
constexpr int kBeaconSubtype = 3;
constexpr int kWarningLightSubtype = 5;
constexpr float kWarningLightSize = 8.0f;
constexpr float kCraneSize = 64.0f;
// Pixels at zoom 1 added to each beacon point's height before scaling, so a point with y = 64 lies
// 328 pixels above the cell's screen point.
constexpr int kBeaconRise = 264;
constexpr int kStackRise = 10;
// Twelve steps at four to a segment make at most three segments.
constexpr int kMaxStackedSegments = 12;
constexpr int kSegmentsPerStep = 4;
// Footprint width used in place of the type's own when a station's platform is longer than 5.
constexpr int kWideStationLength = 7;
// The last station subtype that is a whole station (1 to 5 lines).
constexpr int kLastStationSubtype = 4;
// The lights burn from 19:00 through 4:59, because the whole of hour 4 still counts as night.
constexpr int kNightStartHour = 19;
constexpr int kNightEndHour = 4;

// Sprite tint kinds by draw mode.
constexpr int kModePlain = kTintLight;
constexpr int kModeLit = kTintGrey;
constexpr int kModeWater = kTintDimmed;


// Can be null, so the callers test it before use.
CStructureTable* Types() { return SingletonTable.structureTable; }

int MinuteOfDay() { return GameCalendar.hour * 60 + GameCalendar.minute; }

bool LightsOption() { return OptionValue(OptionId::Lights) == 1; }

// Where the cell being drawn stands on the screen and in its footprint.
struct CellPlace {
    // Screen point with the view origin already taken off and the level's rise applied, in pixels
    // at the current zoom.
    float x = 0, y = 0;
    // Offsets within the footprint as seen in the current view. The cell at (0, 0) also draws what
    // a structure shows only once: site lights, cranes and beacons.
    int u = 0, v = 0;
    // Anchor direction plus view direction, modulo 4. The odd and even values choose between the
    // two point sets of the building sites.
    int rotation = 0;
    float zoom = 1.0f;
};

} // namespace

namespace mapview_detail {

// The device states of the layer's draws. The device refuses only state
// numbers out of range; these are fixed ones in range.
void BlendNormal(bool on) {
    // Passing false turns blending off but still sets the normal factors, so a later switch to
    // blending starts from a known state.
    gpu::Device* device = gfx_detail::ScreenDevice();
    if (!device) return;
    (void)device->SetRenderState(gpu::kRsAlphaBlendEnable, on ? 1 : 0);
    (void)device->SetRenderState(gpu::kRsSrcBlend, gpu::kBlendSrcAlpha);
    (void)device->SetRenderState(gpu::kRsDestBlend, gpu::kBlendInvSrcAlpha);
}
// With both factors at one, the source colour is added to the picture and its alpha has no weight
// in the blend. Brightness must therefore be carried by the colour itself, as DrawWarningLight
// does.
void BlendAdditive() {
    gpu::Device* device = gfx_detail::ScreenDevice();
    if (!device) return;
    (void)device->SetRenderState(gpu::kRsAlphaBlendEnable, 1);
    (void)device->SetRenderState(gpu::kRsSrcBlend, gpu::kBlendOne);
    (void)device->SetRenderState(gpu::kRsDestBlend, gpu::kBlendOne);
}
// Puts back only the factors and leaves blending enabled, so sprites drawn after an additive one
// blend normally without another BlendNormal call.
void BlendBack() {
    gpu::Device* device = gfx_detail::ScreenDevice();
    if (!device) return;
    (void)device->SetRenderState(gpu::kRsSrcBlend, gpu::kBlendSrcAlpha);
    (void)device->SetRenderState(gpu::kRsDestBlend, gpu::kBlendInvSrcAlpha);
}

// Without a map view the frame counts as seen, and everything is drawn.
bool FrameUnseen() {
    const CMapView* view = SingletonTable.mapView;
    return view && view->unseenFrame;
}

// Draws one strip of a structure's picture and returns the rectangle it covers. The rectangle is
// empty when the frame is unseen or the type or its sprite record is missing. DrawTileStructure
// clips train cars to this rectangle and draws none over an empty one, so the return value matters
// beyond the picture.
SpriteRect DrawTypeSprite(int category, int subtype, int rotation, int u, int v, float x, float y, float zoom, int mode,
    int alpha, int side, int mask, int rowFlag) {
    // The strip's vertices are scratch of its record, built again at
    // every draw.
    if (FrameUnseen()) return {};
    CStructureTable* types = Types();
    if (!types || !types->GetRecord(category, subtype)) return {};
    StructureSpriteRecord* record = types->GetSpriteRecord(category, subtype);
    if (!record) return {};
    const gpu::TexturePtr& texture = types->GetModelForRotation(category, subtype, rotation & 3, side, mask);
    return CStructureSprites::BuildAnimated(u, v, *record, texture, x, y, rotation & 3, zoom, alpha, mode, rowFlag);
}

// Adds the lit picture (mask 1) on top of the plain one already drawn. It must come after the
// plain sprite, since it only brightens what is there.
void DrawLitSprite(int category, int subtype, int rotation, int u, int v, float x, float y, float zoom, int alpha,
    int side, int rowFlag) {
    BlendAdditive();
    (void)DrawTypeSprite(category, subtype, rotation, u, v, x, y, zoom, kModeLit, alpha, side, 1, rowFlag);
    BlendBack();
}

// An unknown type, or a missing table, counts as unlit.
int TypeIsLit(int category, int subtype) {
    const CStructureTable* types = Types();
    const StructureTypeRecord* type = types ? types->GetRecord(category, subtype) : nullptr;
    return type && (type->flags & kStructureFlagLit) ? 1 : 0;
}

// Draws a screen-aligned rectangle with the blend states the caller has set; it does not touch
// them. Nothing is submitted without a device or in an unseen frame.
void SubmitQuad(float left, float top, float right, float bottom, uint32_t colour, const gpu::TexturePtr& texture,
    float u0, float v0, float u1, float v1) {
    gpu::Device* device = gfx_detail::ScreenDevice();
    if (!device || FrameUnseen()) return;
    ScreenVertex q[4];
    // Corner order is top left, top right, bottom left, bottom right, so that a strip of two
    // triangles fills the rectangle. The texture coordinates below must keep the same order.
    const float xs[4] = {left, right, left, right}, ys[4] = {top, top, bottom, bottom};
    const float us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        q[i].x = xs[i];
        q[i].y = ys[i];
        q[i].z = 0.0f;
        // The positions are already in screen pixels; 1 means no perspective is applied to the
        // texture.
        q[i].rhw = 1.0f;
        q[i].colour = colour;
        q[i].u = us[i];
        q[i].v = vs[i];
    }
    (void)device->SetFVF(kScreenVertexFvf);
    (void)device->SetTexture(0, texture);
    gfx_detail::SubmitDraw(*device, gpu::PrimitiveType::TriangleStrip, 2, q, 4, sizeof(ScreenVertex), nullptr, 0);
}

} // namespace mapview_detail

using mapview_detail::BlendAdditive;
using mapview_detail::BlendBack;
using mapview_detail::BlendNormal;
using mapview_detail::DrawLitSprite;
using mapview_detail::DrawTypeSprite;
using mapview_detail::TypeIsLit;

// --- small rules ---

void AdvanceTimedStructure(TimedStructureRecord& record, int now) {
    // The cells of a structure share the record of their anchor column, and each drawn cell calls
    // this. Only the first call in a game minute does the work; the rest leave here.
    if (record.lastMinute == now) return;
    record.lastMinute = int16_t(now);
    // Full strength unless a fade or the end below lowers it. A record that stays in state 0 also
    // gets 255, which does not show because AddLitForm skips state 0.
    int alpha = kFullAlpha;
    // As used here, 0 is off, 1 fading in, 2 fully on and 4 fading out. State 1 takes the other
    // branch, so its fade-in is worked out anew each minute until it reaches 2.
    if (record.state == 2 || record.state == 4) {
        // Minutes left until switch-off. With 10 left of a 40-minute fade-out, alpha is int(0.25 ×
        // 255) = 63. More minutes left than the fade lasts keeps the state and full alpha.
        const int remaining = NightMinute(record.offMinute) - NightMinute(now);
        if (remaining < 0) {
            record.state = 0;
            alpha = 0;
        } else if (remaining <= record.fadeOutMinutes) {
            // A fade-out of 0 minutes reaches its end at once.
            alpha = record.fadeOutMinutes == 0 ? 0 : int(float(remaining) / float(record.fadeOutMinutes) * 255.0f);
            record.state = 4;
        }
    } else {
        // Negative once the switch-on minute has passed; at that very minute d is 0 and the light
        // does not start yet.
        const int d = record.onMinute - now;
        if (NightMinute(now) < NightMinute(record.offMinute) && d < 0) {
            // Switched on at 1140 with a 20-minute fade-in, minute 1150 gives 10/20 of 255, cut to
            // 127. A fade-in of 0 never divides by zero: d is below 0 here, so -d is at least 1
            // and the else branch goes straight to fully on.
            if (-d <= record.fadeInMinutes) {
                alpha = int(float(-d) / float(record.fadeInMinutes) * 255.0f);
                record.state = 1;
            } else {
                record.state = 2;
            }
        }
    }
    // Alpha fits a byte, since the fades run only while their share of the fade time is between 0
    // and 1.
    record.intensity = uint8_t(alpha);
}

int WarningLightBrightness(int hour, int minute) {
    // By day the answer is -1, which DrawWarningLight takes as no light at all, unlike 0, a light
    // that adds nothing.
    if (hour < kNightStartHour && hour > kNightEndHour) return -1;
    // Climbs by 17 a minute, from 0 at the full hour to 238 at minute 14, then holds 255 from
    // minute 15 to 49.
    if (minute < 15) return minute * 17;
    if (minute < 50) return 255;
    // For minutes 50 to 59 the product runs from 1250 down to 1025, so the remainder drops exactly
    // 1024 from each: 226 at minute 50, 201 at 51, down to 1 at 59. The light fades out just
    // before the next hour starts at 0.
    return ((100 - minute) * 25) % 256;
}

void FootprintViewOffsets(int viewDirection, int dx, int dy, int w1, int w2, int& u, int& v) {
    // dx and dy lead from the cell to its anchor; w1 and w2 are the footprint's sides after the
    // anchor's direction has been applied. For a 3 by 2 footprint seen in direction 2, dx = 1 and
    // dy = 0 give u = 3 - 1 - 1 = 1 and v = 2 - 0 - 1 = 1.
    switch (viewDirection & 3) {
    case 1: u = dy, v = w1 - dx - 1; break;
    case 2: u = w1 - dx - 1, v = w2 - dy - 1; break;
    case 3: u = w2 - dy - 1, v = dx; break;
    default: u = dx, v = dy; break;
    }
    // A term of a size-1 side is 0 (rotated views would give it otherwise).
    const bool odd = (viewDirection & 1) != 0;
    // In odd views u runs along the w2 side and v along w1, so the side tested for size 1 changes
    // with the view.
    if ((odd ? w2 : w1) == 1) u = 0;
    if ((odd ? w1 : w2) == 1) v = 0;
}

// Draws one light with (x, y) as its top left corner, and leaves blending on with the normal
// factors. By day it returns before touching any device state.
void DrawWarningLight(float x, float y, float scale) {
    const int b = WarningLightBrightness(GameCalendar.hour, GameCalendar.minute);
    if (b < 0) return;
    const CStructureTable* types = Types();
    // A missing type gives a null texture, and the quad is still submitted.
    const gpu::TexturePtr texture = types && types->GetRecord(CategoryCompanyBuildings, kWarningLightSubtype)
        ? types->GetModelForRotation(CategoryCompanyBuildings, kWarningLightSubtype, 0, 0, 0)
        : nullptr;
    const float size = kWarningLightSize * scale;
    BlendAdditive();
    // The brightness goes into red, green and blue alike, since the additive blend ignores alpha:
    // 0x40 gives 0xFF404040.
    mapview_detail::SubmitQuad(x, y, x + size, y + size, 0xFF000000u + uint32_t(b) * 0x010101u, texture, 0, 0, 1, 1);
    BlendBack();
}

// The number picks the arm's texture; abs and the remainder keep the index inside CraneState
// whatever number is given. Normal blending is left on afterwards.
void DrawCraneSprite(int crane, float x, float y, float scale) {
    DrawCraneArms();
    const CPaletteState* palette = SingletonTable.paletteState;
    // The quad takes the palette's current light shade, or the plain sprite colour when there is
    // no palette state.
    const uint32_t colour = palette ? palette->lightColour.shade : kSpriteColourPlain;
    const float size = kCraneSize * scale;
    BlendNormal(true);
    mapview_detail::SubmitQuad(x, y, x + size, y + size, colour,
        CraneState[std::size_t(std::abs(crane) % kCraneArmCount)].texture, 0, 0, 1, 1);
}

namespace {

// --- the structure drawers ---

// The lit form of the structure anchored at a column, with the column's alpha.
void AddLitForm(int category, int subtype, const CellPlace& at, int column, int side, int rowFlag) {
    // The timed record belongs to the anchor's column, so all cells of one structure glow with the
    // same strength. DrawTileStructure advances the record before the drawers get here; this
    // function only reads it.
    if (!LightsOption() || !TypeIsLit(category, subtype)) return;
    CStructureTable* types = Types();
    const TimedStructureRecord* timed = types ? types->GetTimedRecord(column) : nullptr;
    if (!timed || timed->state == 0) return;
    DrawLitSprite(category, subtype, at.rotation, at.u, at.v, at.x, at.y, at.zoom, timed->intensity, side, rowFlag);
}

// A part of a station cell: entry e of the layout, at the cell's offsets with
// the across component cleared (both cleared for a track part).
SpriteRect DrawStationPart(const StationLayoutEntry& e, const CellPlace& at, int column, int rowFlag) {
    // Works on a copy, because the caller draws further parts of the same cell from the unchanged
    // place.
    CellPlace part = at;
    // A mirrored entry is the same picture turned by half a turn.
    if (e.mirrored == 1) part.rotation = (at.rotation + 2) & 3;
    if (e.category == CategoryTrack) {
        part.u = part.v = 0;
    } else if (at.rotation & 1) {
        part.u = 0;
    } else {
        part.v = 0;
    }
    // The plain picture goes down first and the lit form is added to it. Only the plain picture's
    // rectangle is returned.
    const SpriteRect rect = DrawTypeSprite(e.category, e.subtype, part.rotation, part.u, part.v, part.x, part.y,
        part.zoom, kModePlain, kFullAlpha, 0, 0, rowFlag);
    AddLitForm(e.category, e.subtype, part, column, 0, rowFlag);
    return rect;
}

// The rectangle that covers both (an empty one counts as nothing).
SpriteRect Union(const SpriteRect& a, const SpriteRect& b) {
    // Without these two tests an empty rectangle at (0, 0) would stretch the result to the
    // screen's corner.
    if (a.width <= 0 || a.height <= 0) return b;
    if (b.width <= 0 || b.height <= 0) return a;
    const float left = std::min(a.left, b.left), top = std::min(a.top, b.top);
    const float right = std::max(a.left + a.width, b.left + b.width);
    const float bottom = std::max(a.top + a.height, b.top + b.height);
    return {left, top, right - left, bottom - top};
}

// Draws the back or the front part of a station cell; answers what the back
// part covered.
SpriteRect DrawStationCell(const CellPlace& at, int subtype, int anchorX, int anchorY, int level, bool front) {
    // The subtype is one less than the number of lines n. The footprint has n + 1 rows across: one
    // for the building and n for the lines.
    const int n = subtype + 1;
    CStationList* stations = SingletonTable.stationList;
    const StationRecord* station = stations ? stations->FindByCell(anchorX, anchorY, level) : nullptr;
    // A station without a record is drawn with kind 0 and a platform length of 5.
    const int kind = station ? station->Kind : 0;
    const int length = station ? station->Data.PlatformLength : 5;
    const StationLayoutEntry* layout = GetStationLayout(n, kind, length);
    if (!layout) return {};
    const int r = at.rotation;
    // The row of this cell across the lines; which offset holds it depends on the rotation's
    // parity.
    const int k = (r & 1) ? at.u : at.v;
    if (k < 0 || k > n) return {};
    // Rotations 0 and 1 have the building in row 0, rotations 2 and 3 in row n, because the
    // footprint is then seen from the other side.
    const int buildingRow = r < 2 ? 0 : n;
    const int column = anchorY * kMapSide + anchorX;
    // The layout holds three entries for each line and the building last, at index 3n. The
    // building belongs to the back pass alone, so the front pass returns nothing here.
    if (k == buildingRow) return front ? SpriteRect{} : DrawStationPart(layout[3 * n], at, column, 0);
    // The entries of this line row: the two back parts and the front part.
    const int base = r < 2 ? 3 * (n - k) : 3 * k;
    // From the other side the outer parts trade places. With n = 2, rotation 0 and row 1, base is
    // 3: entries 3 and 4 go behind the cars and 5 in front. At rotation 2, row 1 has 5 and 4
    // behind and 3 in front.
    const int backA = r < 2 ? base : base + 2, backB = base + 1, frontPart = r < 2 ? base + 2 : base;
    if (front) {
        (void)DrawStationPart(layout[frontPart], at, column, 0);
        return {};
    }
    // Drawn in its own statement so that it surely precedes the second back part; the order of
    // function arguments would not promise that.
    const SpriteRect a = DrawStationPart(layout[backA], at, column, 1);
    return Union(a, DrawStationPart(layout[backB], at, column, 1));
}

// Called twice for a cell: first with front false for the tunnel and its cover, then, once the
// cars are drawn, with front true for the portal that hides part of them.
SpriteRect DrawTwoPartTrackPiece(const CellPlace& at, int anchorDirection, int viewDirection, bool front) {
    if (front)
        return DrawTypeSprite(CategoryTrack, track::kTunnelPortal, at.rotation, at.u, at.v, at.x, at.y, at.zoom,
            kModePlain, kFullAlpha, 0, 0, 0);
    const SpriteRect rect = DrawTypeSprite(
        CategoryTrack, track::kTunnel, at.rotation, at.u, at.v, at.x, at.y, at.zoom, kModePlain, kFullAlpha, 0, 0, 0);
    // The cover has one subtype for even and one for odd anchor directions, so it is turned only
    // by the view direction and not by the combined rotation. Its rectangle is not part of the
    // result that clips the cars.
    const int cover = (anchorDirection & 1) ? kTunnelCoverOdd : kTunnelCoverEven;
    (void)DrawTypeSprite(
        CategoryTrack, cover, viewDirection & 3, at.u, at.v, at.x, at.y, at.zoom, kModePlain, kFullAlpha, 0, 0, 0);
    return rect;
}

// The segment subtypes of a stacked structure: a full one and the offset of
// the last.
struct StackRule {
    int category;
    int firstCountSubtype; // n = subtype − this
    // Subtype drawn for each segment below the topmost one.
    int full;
    // Subtype of a topmost segment that holds one step; up to three more steps add to it.
    int lastBase;
};
constexpr std::array<StackRule, 3> kStackRules = {{
    {CategoryMaterialYard, 0, 4, 1},
    {CategoryFactory, 3, 7, 4},
    {CategoryPort, 1, 5, 2},
}};

// Draws a ground picture, shared by the three categories, and stacks segments on it. The rectangle
// returned covers the ground picture only.
SpriteRect DrawStackedStructure(const CellPlace& at, int category, int subtype) {
    const StackRule* rule = nullptr;
    for (const StackRule& s : kStackRules)
        if (s.category == category) rule = &s;
    SpriteRect rect = DrawTypeSprite(
        CategoryMaterialYard, 0, at.rotation, at.u, at.v, at.x, at.y, at.zoom, kModePlain, kFullAlpha, 0, 0, 0);
    if (!rule) return rect;
    // Number of steps stacked, from 0 to 12 for the subtypes sent here: factory subtype 3 gives 0
    // and 15 gives 12. With 0 only the ground picture is drawn.
    const int n = subtype - rule->firstCountSubtype;
    if (n < 1 || n > kMaxStackedSegments) return rect;
    // Factory subtype 9 has n = 6, so 5 / 4 + 1 = 2 segments: the lower one is the full subtype 7,
    // the upper one 5 % 4 + 4 = 5.
    const int segments = (n - 1) / kSegmentsPerStep + 1;
    for (int k = 0; k < segments; ++k) {
        const int s = k + 1 < segments ? rule->full : (n - 1) % kSegmentsPerStep + rule->lastBase;
        // Cut to whole pixels: at zoom 0.5 the second segment stands 5 pixels up and the third 10.
        const float rise = float(int(float(k) * at.zoom * float(kStackRise)));
        (void)DrawTypeSprite(
            category, s, at.rotation & 1, at.u, at.v, at.x, at.y - rise, at.zoom, kModePlain, kFullAlpha, 0, 0, 0);
    }
    return rect;
}

// The warning lights and cranes of the building sites, pixels at zoom 1.
struct SitePoint {
    // Distances to the left of and up from the site's screen point: the place helper in
    // DrawConstructionSite subtracts both.
    int x, y;
};
struct WarningLightSet {
    // Points in use; the slots after them are zero-filled padding and must not be drawn.
    int count;
    // Index of the first of three neighbouring points that are repeated further down the building.
    // rowStart + 3 must not exceed count, or the padding would be drawn.
    int rowStart;
    // Vertical distance between repeated rows, in pixels at zoom 1.
    int spacing;
    std::array<SitePoint, 7> even;
    std::array<SitePoint, 7> odd;
};
// [category 19 or 20][size class 0 to 3]
constexpr std::array<std::array<WarningLightSet, 4>, 2> kWarningLights = {{
    {{
        {4, 0, 74, {{{47, -45}, {-28, -83}, {-57, -58}, {19, -20}}}, {{{9, -65}, {-33, -85}, {-83, -38}, {-42, -16}}}},
        {4, 0, 64, {{{51, -53}, {-30, -89}, {-55, -66}, {24, -29}}}, {{{14, -75}, {-27, -91}, {-79, -43}, {-42, -24}}}},
        {4, 0, 67, {{{23, -68}, {-30, -93}, {-63, -60}, {-14, -36}}},
            {{{22, -69}, {-30, -93}, {-62, -64}, {-14, -36}}}},
        {7, 4, 66, {{{12, -69}, {-27, -85}, {-56, -56}, {-21, -38}, {22, -97}, {-37, -126}, {-66, -96}}},
            {{{14, -65}, {-35, -88}, {-62, -66}, {-14, -40}, {21, -104}, {-32, -129}, {-66, -93}}}},
    }},
    {{
        {4, 0, 102, {{{26, -38}, {-33, -67}, {-70, -34}, {-13, -3}}}, {{{45, -43}, {-14, -71}, {-52, -32}, {8, -5}}}},
        {7, 4, 65, {{{26, -37}, {-31, -66}, {-54, -41}, {0, -11}, {43, -72}, {-43, -102}, {-72, -77}}},
            {{{22, -49}, {-16, -67}, {-56, -31}, {-13, -11}, {37, -83}, {-29, -108}, {-67, -77}}}},
        {5, 1, 95, {{{-43, -36}, {43, -40}, {-39, -79}, {-77, -43}, {3, -3}}},
            {{{-3, -48}, {39, -60}, {-21, -85}, {-74, -36}, {-16, -6}}}},
        {4, 1, 78, {{{-17, -39}, {38, -67}, {-25, -97}, {-69, -58}}},
            {{{-17, -39}, {38, -65}, {-25, -95}, {-67, -58}}}},
    }},
}};
// The first category fills only two of the four points, so kCranesPerSite must match this table.
struct CraneSet {
    std::array<SitePoint, 4> even;
    std::array<SitePoint, 4> odd;
};
constexpr std::array<std::array<CraneSet, 4>, 2> kCranes = {{
    {{
        {{{{-8, -17}, {55, 36}}}, {{{-42, 29}, {28, -12}}}},
        {{{{34, 34}, {19, -20}}}, {{{10, 29}, {-13, -13}}}},
        {{{{-2, 20}, {12, -28}}}, {{{38, 2}, {-24, -9}}}},
        {{{{-17, 12}, {26, -12}}}, {{{25, 13}, {-14, -18}}}},
    }},
    {{
        {{{{35, 53}, {40, 9}, {-38, 20}, {-28, 46}}}, {{{60, 5}, {0, -1}, {14, 56}, {53, 48}}}},
        {{{{60, 36}, {47, -1}, {-21, -7}, {-2, 52}}}, {{{33, -12}, {-19, -2}, {-5, 53}, {59, 35}}}},
        {{{{49, 8}, {16, -6}, {-35, 38}, {7, 54}}}, {{{-10, -8}, {-31, 13}, {30, 45}, {52, 24}}}},
        {{{{41, 44}, {26, -10}, {-16, -2}, {-19, 37}}}, {{{45, 2}, {15, 0}, {-18, 41}, {42, 44}}}},
    }},
}};
constexpr std::array<int, 2> kCranesPerSite = {2, 4};
// Each size class owns five floor subtypes from its base: 12 to 16, 17 to 21, 22 to 26 and 27 to
// 31.
constexpr std::array<int, 4> kSiteFloorBases = {12, 17, 22, 27};

// Three subtypes to a class: 0 to 2 give 0, 3 to 5 give 1, 6 to 8 give 2. Anything else gives 3,
// so the result is a valid index for the tables above.
int SiteSizeClass(int subtype) { return subtype >= 0 && subtype <= 8 ? subtype / 3 : 3; }

// Rows of three lights under the single lights: 2 for the last subtype of a
// size class (and for the large class past 10), else 1.
int WarningLightRows(int subtype) {
    if (subtype >= 0 && subtype <= 8) return subtype % 3 == 2 ? 2 : 1;
    return subtype == 9 || subtype == 10 ? 1 : 2;
}

// Builds a tower floor by floor from the construction stage, then puts warning lights on a
// finished one or cranes on one still growing. It returns the bottom floor's rectangle, empty when
// no floor stands yet.
SpriteRect DrawConstructionSite(const CellPlace& at, int category, int subtype, int anchorX, int anchorY, int level) {
    CStructureTable* types = Types();
    const CConstructionMap* sites = SingletonTable.constructionMap;
    if (!types) return {};
    const int stage = sites ? sites->Stage(anchorX, anchorY) & CConstructionMap::kStageMask : 0;
    const int height = types->GetHeightLevels(category, subtype);
    // Finished means a stage beyond the height; at a stage equal to the height the floors are all
    // there but the cranes still stand.
    const bool finished = stage > height;
    const int sizeClass = SiteSizeClass(subtype);
    const int base = kSiteFloorBases[std::size_t(sizeClass)];
    const int column = anchorY * kMapSide + anchorX;
    const TimedStructureRecord* timed = types->GetTimedRecord(column);
    // Floors glow only when the lights option is on, the column's timer is not off and the
    // construction map says this level's stage is reached.
    const bool lit = LightsOption() && timed && timed->state != 0 && sites &&
        IsConstructionStageReached(anchorX, anchorY, level, *sites) == 1;
    SpriteRect first{};
    const int floors = std::min(stage, height);
    for (int f = 0; f < floors; ++f) {
        // For height 10 at stage 5 the floors are base, base + 3 twice, then base + 2 twice: the
        // newest two look unfinished. At stage 10 only the top floor stays base + 2. Once finished
        // they are base + 1, eight of base + 3, and base + 4 on top.
        int s = base + 2;
        if (f == 0)
            s = finished ? base + 1 : base;
        else if (f == height - 1)
            s = finished ? base + 4 : base + 2;
        else if (f < stage - 2 || stage == height)
            s = base + 3;
        CellPlace floor = at;
        // The rise is worked out from the ground for each floor, so cutting to whole pixels does
        // not add up over the floors.
        floor.y -= float(int(float(f) * at.zoom * float(kLevelPixels)));
        const SpriteRect rect = DrawTypeSprite(
            category, s, at.rotation, at.u, at.v, floor.x, floor.y, at.zoom, kModePlain, kFullAlpha, 0, 0, 0);
        if (f == 0) first = rect;
        if (lit && TypeIsLit(category, s))
            DrawLitSprite(category, s, at.rotation, at.u, at.v, floor.x, floor.y, at.zoom, timed->intensity, 0, 0);
    }
    // The cells each draw their own strip of the floors, but lights and cranes belong to the whole
    // site. Only the cell at offset (0, 0) goes on, or they would be drawn once per cell.
    if (at.u != 0 || at.v != 0) return first;
    const std::size_t c = category == CategorySkyscrapers ? 1 : 0;
    const bool odd = (at.rotation & 1) != 0;
    // Lift of the lights and cranes at zoom 1, one level above the stage, so cranes climb as the
    // building grows.
    const float w = float((stage + 1) * kLevelPixels);
    const auto place = [&](SitePoint p, float& x, float& y) {
        x = at.x - float(int(at.zoom * float(p.x)));
        y = at.y - float(int(at.zoom * (w + float(p.y))));
    };
    if (finished) {
        if (!LightsOption()) return first;
        const WarningLightSet& set = kWarningLights[c][std::size_t(sizeClass)];
        const auto& points = odd ? set.odd : set.even;
        float x = 0, y = 0;
        for (int i = 0; i < set.count; ++i) {
            place(points[std::size_t(i)], x, y);
            DrawWarningLight(x, y, at.zoom);
        }
        // The rows lie below the single lights: y grows downward, so row r is r times the spacing
        // lower on the screen.
        for (int r = 1; r <= WarningLightRows(subtype); ++r)
            for (int i = set.rowStart; i < set.rowStart + 3; ++i) {
                place(points[std::size_t(i)], x, y);
                DrawWarningLight(x, y + float(int(float(r * set.spacing) * at.zoom)), at.zoom);
            }
    } else {
        const CraneSet& set = kCranes[c][std::size_t(sizeClass)];
        const auto& points = odd ? set.odd : set.even;
        for (int i = 0; i < kCranesPerSite[c]; ++i) {
            float x = 0, y = 0;
            place(points[std::size_t(i)], x, y);
            // The crane's index also selects its arm texture, so neighbouring cranes of a site can
            // differ.
            DrawCraneSprite(i, x, y, at.zoom);
        }
        BlendNormal(true);
    }
    return first;
}

constexpr int kTwinHalfCells = 6;
constexpr int kTwinHalfFirst = 1;
constexpr int kTwinHalfSecond = 2;

// The structure is twelve cells long but its pictures cover six each. The half comes from the
// cell's position, not from the subtype: position 8 is cell 2 of the second half.
SpriteRect DrawTwinHalfStructure(const CellPlace& at, int anchorX, int anchorY) {
    CellPlace half = at;
    const bool alongU = (at.rotation & 1) == 0;
    // A reference into the copy, so taking off six cells below moves only this half and leaves the
    // caller's place alone.
    int& along = alongU ? half.u : half.v;
    int part = kTwinHalfFirst;
    if (along >= kTwinHalfCells) {
        part = kTwinHalfSecond;
        along -= kTwinHalfCells;
    }
    const SpriteRect rect = DrawTypeSprite(
        CategoryAirport, part, at.rotation, half.u, half.v, at.x, at.y, at.zoom, kModePlain, kFullAlpha, 0, 0, 0);
    // The lit form must use the half's own part and offset, so it is added here; the common lit
    // step of DrawTileStructure leaves airports out.
    AddLitForm(CategoryAirport, part, half, anchorY * kMapSide + anchorX, 0, 0);
    return rect;
}

// Beacon points by sprite rotation, pixels at zoom 1.
constexpr std::array<std::array<SitePoint, 10>, 4> kBeaconPoints = {{
    {{{-41, 64}, {1, 52}, {-67, 20}, {-93, 49}, {-29, 80}, {35, -195}, {-30, -243}, {-90, 1}, {-90, -61}, {-90, -123}}},
    {{{43, 45}, {76, 32}, {34, 11}, {-9, 53}, {32, 72}, {-21, -233}, {-61, -197}, {58, -5}, {58, -67}, {58, -129}}},
    {{{-14, 10}, {36, 15}, {-25, -18}, {-52, 12}, {11, 41}, {-89, -170}, {-47, -35}, {-47, -97}, {-47, -159}}},
    {{{-36, 24}, {17, 2}, {-25, -20}, {-67, 26}, {-28, 45}, {27, -146}, {72, -200}, {0, -36}, {0, -98}, {0, -160}}},
}};
// The third rotation lists nine points; its tenth slot is zero-filled and stays undrawn through
// this count.
constexpr std::array<int, 4> kBeaconCounts = {10, 10, 9, 10};

void DrawBeaconLights(const CellPlace& at) {
    const std::size_t r = std::size_t(at.rotation & 3);
    for (int i = 0; i < kBeaconCounts[r]; ++i) {
        const SitePoint p = kBeaconPoints[r][std::size_t(i)];
        DrawWarningLight(
            at.x - float(int(float(p.x) * at.zoom)), at.y - float(int(float(p.y + kBeaconRise) * at.zoom)), at.zoom);
    }
    // Blending is put on explicitly, since by day no light is drawn and nothing above has set the
    // states.
    BlendNormal(true);
}

// High-speed and maglev track pieces come in pairs whose pictures swap in
// the views that look at them from behind.
int SwappedFastTrackSubtype(int subtype, int anchorDirection, int viewDirection) {
    const bool swap = (anchorDirection == 0 && (viewDirection == 1 || viewDirection == 2)) ||
        (anchorDirection == 1 && (viewDirection == 2 || viewDirection == 3));
    if (!swap || subtype < 0 || subtype > 5) return subtype;
    // Flipping the lowest bit swaps the pairs 0 and 1, 2 and 3, 4 and 5.
    return subtype ^ 1;
}

// A track piece's code turned for drawing: (subtype, rotation to draw with).
void TurnTrackPiece(int subtype, int rotation, int& drawSubtype, int& drawRotation) {
    drawSubtype = subtype;
    drawRotation = rotation;
    // The rotation goes into the subtype here, so it must not be applied a second time by the
    // sprite.
    if (subtype >= kFirstTurnedPiece && subtype <= kLastTurnedPiece) {
        drawSubtype = RotateTypeCode(subtype, rotation);
        drawRotation = 0;
    }
}

// Narrows the device's viewport to the part of a rectangle it holds; false
// (nothing changed) without a device or when they do not meet.
bool NarrowViewport(const SpriteRect& rect, gpu::Viewport& saved) {
    gpu::Device* device = gfx_detail::ScreenDevice();
    // The old viewport is stored in saved. A caller restores it only after a true result; after
    // false the full viewport is still in force.
    if (!device || gpu::Failed(device->GetViewport(saved))) return false;
    const float left = std::max(rect.left, float(saved.x));
    const float top = std::max(rect.top, float(saved.y));
    const float right = std::min(rect.left + rect.width, float(saved.x + saved.width));
    const float bottom = std::min(rect.top + rect.height, float(saved.y + saved.height));
    if (right <= left || bottom <= top) return false;
    gpu::Viewport narrow = saved;
    // The left edge is cut to a whole pixel and the width measured from there: 10.6 to 50.4
    // becomes x = 10 and width 40. The clamp to the saved viewport above keeps the value from
    // being negative, which the unsigned cast needs.
    narrow.x = uint32_t(left);
    narrow.y = uint32_t(top);
    narrow.width = uint32_t(right - float(narrow.x));
    narrow.height = uint32_t(bottom - float(narrow.y));
    return narrow.width > 0 && narrow.height > 0 && gpu::Succeeded(device->SetViewport(narrow));
}
void RestoreViewport(const gpu::Viewport& saved) {
    if (gpu::Device* device = gfx_detail::ScreenDevice()) (void)device->SetViewport(saved);
}

// The cars' polygons at the view's zoom and origin, with the headlight pass
// while the trains' lights are on.
ScreenPolygonPlacement CarPlacement() {
    ScreenPolygonPlacement at;
    // Uses the renderer's zoom and origin, the same as the tiles, so the cars line up with the
    // track. Without a renderer or with the lights off, the placement keeps its defaults.
    if (const CTileRenderer* view = SingletonTable.tileRenderer) {
        at.zoom = view->zoom;
        at.originX = float(view->viewOriginX);
        at.originY = float(view->viewOriginY);
    }
    if (const CTrainFleet* fleet = SingletonTable.trainFleet; fleet && fleet->lightMode != 0)
        at.headlightLevel = fleet->headlightLevel;
    return at;
}

// An unseen frame leaves the cars' pictures to the next frame looked at:
// their marks of change stay until a car is drawn.
void DrawCarList(const CTileRenderer& renderer, int level, int x, int y) {
    // The map test matters for a ramp foot at the map's edge, whose neighbour may lie outside.
    if (!OnMap(x, y) || mapview_detail::FrameUnseen()) return;
    for (const ScreenPolygon* node = renderer.Head(level, x, y); node; node = node->next) {
        CTrainFleet* fleet = SingletonTable.trainFleet;
        // The models are selected before the polygon is drawn. When the answer is 1, normal
        // blending is set again before the car goes down.
        if (fleet && fleet->SelectCarModels(node->slot, node->car) == 1) BlendNormal(true);
        DrawScreenPolygon(*node, CarPlacement());
    }
}

// The neighbour whose cars show over a ramp foot, by anchor direction and
// view direction.
void RampNeighbour(int x, int y, int anchorDirection, int viewDirection, int& nx, int& ny) {
    // One step along the ramp's own axis, its sign set by the view. For an even direction views 0
    // and 1 take y - 1, views 2 and 3 y + 1; for an odd one views 1 and 2 take x + 1, the others x
    // - 1.
    nx = x;
    ny = y;
    if ((anchorDirection & 1) == 0)
        ny += viewDirection >= 2 ? 1 : -1;
    else
        nx += viewDirection == 1 || viewDirection == 2 ? 1 : -1;
}

// Whether the level cut hides a structure (category C, subtype S, height H
// levels) at level L over ground G with the displayed level E.
bool HiddenByCut(int category, int subtype, int height, int level, int ground, int displayed, int trainFollow) {
    // Below ground, stations, material yards, malls and most track show only when their own level
    // is the displayed one. Pillars, pillar feet, subtype 3 and ramp feet escape this test.
    if (!trainFollow && level < ground && displayed != level) {
        if (category == CategoryStation || category == CategoryMaterialYard || category == CategoryUndergroundMall)
            return true;
        if (category == CategoryTrack && subtype != track::kPillar && subtype != kTrackThree &&
            subtype != track::kPillarFoot && subtype != kRampFoot)
            return true;
    }
    if (displayed >= kNoCutLevel) return false;
    // Other things below ground are left visible; a ski slope is measured by its top, since it
    // reaches up past the surface.
    if (level < ground) return category == CategorySkiSlope && height + ground > displayed;
    // A ramp foot is allowed one level more than other structures, and following a train keeps it
    // in view.
    if (category == CategoryTrack && subtype == kRampFoot) return !trainFollow && height + ground - 2 > displayed;
    // Marinas and ports are measured without the ground level: with height 1 they are hidden while
    // the displayed level is below 2.
    if (category == CategoryMarina || category == CategoryPort) return height + 1 > displayed;
    if (trainFollow && (category == CategoryStation || category == CategoryTrack)) return false;
    // Compares the structure's topmost level: height 5 on ground 2 tops out at 6, hidden at
    // displayed level 5 and shown at 6.
    return height + ground - 1 > displayed;
}

} // namespace

// --- one cell ---

int DrawTileStructure(CTileRenderer& renderer, int x, int y, int level, int ground, int displayed) {
    CWorldGrid* grid = SingletonTable.worldGrid;
    CStructureTable* types = Types();
    // Levels outside the grid are turned away here, before CellAt is asked for a record.
    if (!grid || !types || !OnMap(x, y) || level < 0 || level >= CWorldGrid::kLevels) {
        renderer.tileResult = kTileNothing;
        return 0;
    }
    // Read through the const grid: only a crossing's mark is written below.
    const CellRecord* cell = std::as_const(*grid).CellAt(level, x, y);
    if (cell->category == CategoryEmpty) {
        renderer.tileResult = kTileNothing;
        return 0;
    }
    int ax = x, ay = y, dx = 0, dy = 0;
    // A continuation cell stores the way to its anchor, which holds the type, direction and extra
    // pieces for the whole footprint.
    if (cell->category == CategoryContinuation) {
        dx = cell->offsetX;
        dy = cell->offsetY;
        ax = x + dx;
        ay = y + dy;
        if (!OnMap(ax, ay)) return 0;
    }
    const CellRecord& anchor = *std::as_const(*grid).CellAt(level, ax, ay);
    const int C = anchor.category, S = anchor.subtype, anchorDirection = anchor.direction & 3;
    if (C == CategoryEmpty || C == CategoryContinuation) return 0;

    // Tested for the cell itself and not its anchor, so a cut can run through the middle of a
    // structure.
    if (CrossesViewCut(*grid, x, y, level) == 1) {
        renderer.tileResult = kTileHiddenByCut;
        return 0;
    }

    // The cursor and ownership tints of the sprites.
    if (IsCursorOnCell(*grid, x, y, level) == 1)
        CStructureSprites::SetTintModeA();
    else
        CStructureSprites::ClearTintModeA();
    int mark = 0;
    if (OptionValue(OptionId::OwnedStructureMarks) == 1) {
        if (grid->cellFlags.IsOwned(x, y)) {
            const int owner = grid->GetCellCategory(level, x, y);
            // Track, stations and underground malls stay unmarked on owned cells.
            mark = owner != CategoryEmpty && owner != CategoryStation && owner != CategoryTrack &&
                owner != CategoryHighSpeedTrack && owner != CategoryMaglevTrack && owner != CategoryUndergroundMall;
        } else {
            mark = cell->category == CategoryMaterialYard;
        }
    }
    if (mark)
        CStructureSprites::SetTintModeC();
    else
        CStructureSprites::ClearTintModeC();

    // Footprint and height.
    const bool hasType = types->GetRecord(C, S) != nullptr;
    // A type without a record is treated as a single cell.
    int w1 = hasType ? types->GetUnrotatedWidth(C, S) : 1;
    int w2 = hasType ? types->GetUnrotatedDepth(C, S) : 1;
    const int height = types->GetHeightLevels(C, S);
    if (C == CategoryStation && S <= kLastStationSubtype) {
        CStationList* stations = SingletonTable.stationList;
        const StationRecord* station = stations ? stations->FindByCell(ax, ay, level) : nullptr;
        if (station && station->Data.PlatformLength > 5) w1 = kWideStationLength;
    }
    // The sides are turned to map axes here; FootprintViewOffsets expects them that way.
    if (anchorDirection & 1) std::swap(w1, w2);

    if (HiddenByCut(C, S, height, level, ground, displayed, renderer.trainFollow)) {
        renderer.tileResult = kTileHiddenByCut;
        return 0;
    }

    const int view = renderer.viewDirection & 3;
    CellPlace at;
    FootprintViewOffsets(view, dx, dy, w1, w2, at.u, at.v);

    // A crossing with a car on it or marked by an approaching train shows
    // closed; the road vehicles learn the subtype it is drawn with.
    const bool isTrack = C == CategoryTrack;
    const bool ownTrackCell = cell->category == CategoryTrack;
    // On a track cell offsetX is the mark of an approaching train, while on a continuation cell it
    // is the distance to the anchor. Only the first may be read as a mark, hence the category
    // test.
    const bool occupied = renderer.HasObjects(level, x, y) || (ownTrackCell && cell->offsetX != 0);
    const bool crossing = isTrack && S >= kLevelCrossingRaised && S <= kLevelCrossingLowered;
    const int drawnSubtype = crossing && occupied ? S + kOccupiedCrossingShift : S;

    at.rotation = (anchorDirection + view) & 3;
    at.zoom = renderer.zoom;
    at.x = float(ProjectTileScreenX(renderer, view, x, y) - renderer.viewOriginX);
    at.y = float(ProjectTileScreenY(renderer, view, x, y) - int(float(level) * renderer.zoom * float(kLevelPixels)) -
        renderer.viewOriginY);

    // Timed lighting of the anchor column.
    const int column = ay * kMapSide + ax;
    // Advanced even when the lights option is off or the frame is unseen, so the fades are up to
    // date when the lights show again.
    if (hasType && TypeIsLit(C, S))
        if (TimedStructureRecord* timed = types->GetTimedRecord(column)) AdvanceTimedStructure(*timed, MinuteOfDay());

    const bool station = C == CategoryStation && S <= kLastStationSubtype;
    // Stays empty if the branch taken draws nothing, and then the cell's cars are not drawn
    // either.
    SpriteRect rect{};
    if (station) {
        rect = DrawStationCell(at, S, ax, ay, level, false);
    } else if (isTrack && S == track::kTunnel) {
        rect = DrawTwoPartTrackPiece(at, anchorDirection, view, false);
    } else if (isTrack && S >= kFirstSlopeHole && S <= kLastSlopeHole) {
        if (ground >= level)
            rect = DrawTypeSprite(
                C, S, at.rotation, at.u, at.v, at.x, at.y, at.zoom, kModePlain, kFullAlpha, level - ground, 0, 0);
    } else if (C == CategoryMaterialYard || (C == CategoryFactory && S >= 3 && S <= 15) ||
        (C == CategoryPort && S >= 1 && S <= 13)) {
        rect = DrawStackedStructure(at, C, S);
    } else if (C == CategoryHighRiseBuildings || C == CategorySkyscrapers) {
        rect = DrawConstructionSite(at, C, S, ax, ay, level);
    } else if (C == CategoryAirport && S <= 3) {
        rect = DrawTwinHalfStructure(at, ax, ay);
    } else {
        int s = drawnSubtype, r = at.rotation;
        if (isTrack) TurnTrackPiece(drawnSubtype, at.rotation, s, r);
        // These two categories swap on the plain subtype; crossings and turned pieces concern
        // ordinary track only.
        if (C == CategoryHighSpeedTrack || C == CategoryMaglevTrack)
            s = SwappedFastTrackSubtype(S, anchorDirection, view);
        // Dimmed water mode needs both the ground and the level to be below 2, the structure at or
        // above the ground, and the land's flag on the cell.
        const bool onWater = ground < 2 && level < 2 && ground <= level && SingletonTable.land &&
            SingletonTable.land->IsCellFlaggedRotated(0, x, y) == 1;
        rect = DrawTypeSprite(C, s, r, at.u, at.v, at.x, at.y, at.zoom, onWater ? kModeWater : kModePlain, kFullAlpha,
            level - ground, 0, 0);
    }

    // The lit form.
    if (C != CategoryStation && C != CategoryHighRiseBuildings && C != CategorySkyscrapers && C != CategoryAirport)
        AddLitForm(C, S, at, column, level - ground, 0);

    // The pieces sharing a track cell, turned like the cell's own.
    if (isTrack)
        for (const uint8_t piece : {anchor.extraPiece1, anchor.extraPiece2}) {
            // An unused slot must be skipped, or its marker value would be drawn as a subtype.
            if (piece == CellRecord::kNoExtraPiece) continue;
            int s = piece, r = at.rotation;
            TurnTrackPiece(piece, at.rotation, s, r);
            (void)DrawTypeSprite(
                C, s, r, at.u, at.v, at.x, at.y, at.zoom, kModePlain, kFullAlpha, level - ground, 0, 0);
        }

    if (C == CategoryRoad || crossing)
        if (CRoadTraffic* traffic = SingletonTable.roadTraffic) {
            // An unseen frame draws no vehicles but still tells the traffic which crossing picture
            // is current, so its behaviour does not depend on being watched. A plain road passes
            // 0.
            if (mapview_detail::FrameUnseen())
                traffic->SetCrossingLight(level, y, x, crossing ? drawnSubtype : 0);
            else
                traffic->DrawCell(level, y, x, at.x, at.y, crossing ? drawnSubtype : 0, at.zoom);
        }

    // The cars of the cell, clipped to the structure's picture.
    const bool hasCars = renderer.HasObjects(level, x, y);
    gpu::Viewport saved;
    // The cars go between the back and front parts: over the structure drawn so far, under the
    // pieces added below.
    if (hasCars && rect.width > 0 && rect.height > 0) {
        const bool narrowed = NarrowViewport(rect, saved);
        DrawCarList(renderer, level, x, y);
        if (narrowed) RestoreViewport(saved);
    }
    if (isTrack && S == kRampFoot) {
        const bool narrowed = NarrowViewport(rect, saved);
        if (hasCars && rect.width > 0 && rect.height > 0) DrawCarList(renderer, level, x, y);
        // Cars of the neighbouring cell at the same level reach over the ramp foot, so they are
        // drawn here too, within the ramp's clipping.
        int nx = 0, ny = 0;
        RampNeighbour(x, y, anchorDirection, view, nx, ny);
        DrawCarList(renderer, level, nx, ny);
        if (narrowed) RestoreViewport(saved);
    }

    if (LightsOption() && C == CategoryCompanyBuildings && S == kBeaconSubtype && at.u == 0 && at.v == 0)
        DrawBeaconLights(at);

    // Front parts, drawn over the cars.
    if (isTrack) {
        const auto front = [&](int subtype) {
            (void)DrawTypeSprite(
                C, subtype, at.rotation, at.u, at.v, at.x, at.y, at.zoom, kModePlain, kFullAlpha, level - ground, 0, 0);
        };
        if (S == track::kBridgeEnd)
            front(track::kBridgeEndFrame);
        else if (S == track::kBridgeMiddle)
            front(track::kBridgeMiddleFrame);
        else if (crossing) {
            // Uses the plain subtype S, since the shift for a closed crossing already includes the
            // step to the closed picture.
            front(S + (occupied ? kOccupiedCrossingFrontShift : kCrossingFrontShift));
            // The mark lasts for one drawing. A crossing hidden by the cut returned earlier and
            // keeps its mark until it is drawn.
            if (ownTrackCell) grid->CellAt(level, x, y)->offsetX = 0;
        } else if (S == track::kTunnel)
            (void)DrawTwoPartTrackPiece(at, anchorDirection, view, true);
        else if (S >= kFirstSlopeHole && S <= kLastSlopeHole && S != kSlopeHoleWithoutFront && ground >= level)
            (void)DrawTypeSprite(CategoryHighSpeedTrack, kSlopeHoleFrontSubtype, at.rotation, at.u, at.v, at.x, at.y,
                at.zoom, kModePlain, kFullAlpha, 0, 0, 0);
    }
    if (station) (void)DrawStationCell(at, S, ax, ay, level, true);

    // tileResult still holds what a lower level of this column left. A hidden result there stays
    // in force although this level was drawn, except over the slope holes; otherwise the cell
    // counts as drawn.
    if (displayed >= 2 && ground <= displayed && renderer.tileResult == kTileHiddenByCut &&
        !(isTrack && S >= kFirstSlopeHole && S <= kLastSlopeHole))
        return 0;
    renderer.tileResult = kTileDrawn;
    return 1;
}

namespace {

// The screen point of a cell for the ships and ambient objects.
void ProjectCell(const CTileRenderer& renderer, int x, int y, int level, float& sx, float& sy) {
    const int view = renderer.viewDirection & 3;
    sx = float(ProjectTileScreenX(renderer, view, x, y) - renderer.viewOriginX);
    sy = float(ProjectTileScreenY(renderer, view, x, y) - int(float(level) * renderer.zoom * float(kLevelPixels)) -
        renderer.viewOriginY);
}

// Ships and ambient objects have no height to compare, so apart from the view cut they follow the
// ground: shown when it is not above the displayed level, or when the level cut is off.
bool MovingThingsShown(int x, int y, int level, int ground, int displayed) {
    const CWorldGrid* grid = SingletonTable.worldGrid;
    if (grid && OnMap(x, y) && CrossesViewCut(*grid, x, y, level) == 1) return false;
    return displayed >= kNoCutLevel || ground <= displayed;
}

bool ShipsInCell(int x, int y) {
    const CShipManager* ships = SingletonTable.shipManager;
    return ships && ships->HoldsOtherShip(x, y, nullptr);
}

// The level range a tile pass shows: first, last and the displayed level.
struct LevelRange {
    int first = 1, last = kLastDisplayLevel, displayed = kNoCutLevel;
};

LevelRange MainPassLevels(const CTileRenderer& renderer) {
    const CMapView* view = SingletonTable.mapView;
    const bool display = view && view->levelDisplay;
    const int level = view ? view->level : 0;
    LevelRange r;
    // Levels below 1 join the pass only when the player displays them; level 0 then gives the
    // range 0 to 0.
    if (display && level < 2) r.first = level;
    if (renderer.trainFollow) {
        // While following a train, levels up to the top are walked and the displayed level serves
        // as a limit for what is not track or station.
        r.last = kLastDisplayLevel;
        r.displayed = display ? level : kNoCutLevel;
    } else if (display) {
        // A displayed level of 5 walks levels 1 to 5 and cuts at 5; 12 walks 1 to 15 and cuts at
        // 15.
        r.displayed = r.last = level < kLevelDisplayTop ? level : kLastDisplayLevel;
    }
    return r;
}

// The world cell a view tile shows and its ground level; false off the map.
bool FindTileColumn(const CTileRenderer& renderer, int viewX, int viewY, int& x, int& y, int& ground) {
    // x and y are written even when the answer is false; ground is set only on the map, and is 0
    // without a land.
    ViewTransformTable[std::size_t(renderer.viewDirection & 3)](viewX, viewY, x, y);
    if (!OnMap(x, y)) return false;
    ground = SingletonTable.land ? SingletonTable.land->GetGroundLevelRotated(0, x, y) : 0;
    return true;
}

// The cursor and ownership tints end with the pass.
void ClearCellTints() {
    // The tints are shared by all structure sprites, so one left on would colour whatever is drawn
    // next.
    CStructureSprites::ClearTintModeA();
    CStructureSprites::ClearTintModeC();
}

bool TakenForFollow(int category, int level, int limit) {
    return category == CategoryStation || category == CategoryTrack || level <= limit;
}

bool SkippedLowPiece(int category, int subtype) {
    if (category == CategoryTrack) return subtype == track::kPillar || subtype == track::kPillarFoot;
    return (category == CategoryHighSpeedTrack || category == CategoryMaglevTrack) && subtype >= 2 && subtype <= 5;
}

} // namespace

// Returns 1 when the ships were asked to draw, 0 when the cell is hidden or there is no ship
// manager.
int DrawShipsInCell(CTileRenderer& renderer, int x, int y, int level, int ground, int displayed) {
    if (!MovingThingsShown(x, y, level, ground, displayed)) return 0;
    CShipManager* ships = SingletonTable.shipManager;
    if (!ships) return 0;
    // Each ship places its own picture; the layer only says which cell.
    ships->ForEachInCell(x, y, renderer.zoom);
    return 1;
}

int DrawAmbientObjectsInCell(CTileRenderer& renderer, int x, int y, int level, int ground, int displayed) {
    if (!MovingThingsShown(x, y, level, ground, displayed)) return 0;
    CAmbientObjectManager* objects = SingletonTable.ambientObjects;
    if (!objects) return 0;
    float sx = 0, sy = 0;
    ProjectCell(renderer, x, y, level, sx, sy);
    objects->DrawCell(level, y, x, sx, sy, renderer.zoom);
    return 1;
}

// Draws a column from the bottom up, so higher structures cover lower ones. A first walk collects
// the levels worth drawing, which lets an empty column leave before any device state changes; a
// second walk draws them.
int DrawTileObjectsB(CTileRenderer& renderer, int viewX, int viewY) {
    renderer.tileResult = kTileNothing;
    CWorldGrid* grid = SingletonTable.worldGrid;
    int x = 0, y = 0, ground = 0;
    if (!grid || !FindTileColumn(renderer, viewX, viewY, x, y, ground)) return 0;
    const LevelRange range = MainPassLevels(renderer);

    int lowest = -1, highest = -1;
    std::array<bool, CWorldGrid::kLevels> taken{};
    // Only levels whose own cell is not empty can have an owner that is.
    const unsigned occupied = grid->OccupiedLevels(x, y);
    for (int c = range.first; c <= range.last; ++c) {
        if (!((occupied >> c) & 1u)) continue;
        const int category = grid->GetCellCategory(c, x, y);
        if (category == CategoryEmpty) continue;
        // Things above the followed train's level would hide it, so only track and stations are
        // taken there.
        if (renderer.trainFollow && !TakenForFollow(category, c, range.displayed)) continue;
        taken[std::size_t(c)] = true;
        if (lowest < 0) lowest = c;
        highest = c;
    }
    // Ships count as an entry at the sea level when nothing lower stands.
    const bool ships = (lowest < 0 || lowest > kSeaLevel) && ShipsInCell(x, y);
    // Ships are looked up only when no structure stands at or below the sea level, so they do not
    // share that level with one.
    if (ships) {
        lowest = kSeaLevel;
        highest = std::max(highest, kSeaLevel);
    }
    if (lowest < 0) return 0;

    BlendNormal(true);
    const int G = ground, E = range.displayed;
    for (int c = lowest; c <= highest; ++c) {
        if (c == kSeaLevel && ships) (void)DrawShipsInCell(renderer, x, y, c, G, E);
        if (!taken[std::size_t(c)]) continue;
        const int C = grid->GetCellCategory(c, x, y), S = grid->GetCellSubtype(c, x, y);
        const bool rampFoot = C == CategoryTrack && S == kRampFoot;
        // With ground 3 and no cut, levels from 3 up are shown, plus ski slopes below and a ramp
        // foot at 2. With ground 6 and displayed level 4, the view is inside the hill: levels from
        // 4 up, and a ramp foot at 3.
        const bool shown = G < E ? (c >= G || (c < G && C == CategorySkiSlope) || (rampFoot && c == G - 1))
                                 : (c >= E || (rampFoot && c == E - 1));
        if (!shown) continue;
        // Pillars and the fast-track subtypes 2 to 5 are left out at the two lowest levels.
        if (c <= 1 && SkippedLowPiece(C, S)) continue;
        (void)DrawTileStructure(renderer, x, y, c, G, E);
    }
    // Blending and tints are put back together at the end, as the drawers above leave both
    // switched on.
    BlendNormal(false);
    ClearCellTints();
    return renderer.tileResult;
}

// Handles the two lowest levels only, with the same collect-then-draw order as DrawTileObjectsB.
// Ambient objects are considered where no structure fills the level.
int DrawTileObjectsA(CTileRenderer& renderer, int viewX, int viewY) {
    renderer.tileResult = kTileNothing;
    const CWorldGrid* grid = SingletonTable.worldGrid;
    int x = 0, y = 0, ground = 0;
    if (!grid || !FindTileColumn(renderer, viewX, viewY, x, y, ground)) return 0;
    const CMapView* view = SingletonTable.mapView;
    const bool display = view && view->levelDisplay;
    const int viewLevel = view ? view->level : 0;
    // The displayed level held to 1, the highest this function draws; the follow test and the
    // track rule below compare with it.
    const int k = display ? std::min(viewLevel, 1) : 1;
    // Showing level 0 stops the walk there. While a train is followed level 1 is walked as well,
    // so its track and stations are not lost.
    const int last = display && !renderer.trainFollow ? k : 1;
    const CAmbientObjectManager* objects = SingletonTable.ambientObjects;

    std::array<int, 2> kind{}; // 1 structure, 2 ambient object
    int lowest = -1, highest = -1;
    for (int c = 0; c <= last; ++c) {
        const int category = grid->GetCellCategory(c, x, y);
        if (category != CategoryEmpty) {
            if (renderer.trainFollow && !TakenForFollow(category, c, k)) continue;
            kind[std::size_t(c)] = 1;
        } else if (objects && objects->NodeCount(c, y, x) != 0) {
            kind[std::size_t(c)] = 2;
        } else {
            continue;
        }
        if (lowest < 0) lowest = c;
        highest = c;
    }
    if (lowest < 0) return 0;
    BlendNormal(true);
    for (int c = lowest; c <= highest; ++c) {
        if (kind[std::size_t(c)] == 2) {
            (void)DrawAmbientObjectsInCell(renderer, x, y, c, ground, viewLevel);
            continue;
        }
        if (kind[std::size_t(c)] != 1) continue;
        // Track at level 0 is skipped while k is 1 and appears once level 0 itself is displayed; a
        // ramp foot shows in both cases.
        if (grid->GetCellCategory(c, x, y) == CategoryTrack && c < k && grid->GetCellSubtype(c, x, y) != kRampFoot)
            continue;
        (void)DrawTileStructure(renderer, x, y, c, ground, viewLevel);
    }
    BlendNormal(false);
    ClearCellTints();
    return renderer.tileResult;
}
