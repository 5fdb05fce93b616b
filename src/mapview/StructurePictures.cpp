// Structure types drawn where the grid does not hold them: the picture of a
// type in a window panel, the tinted preview of a structure being placed,
// the preview and the panel picture of a station with the access columns of
// a raised station, and the single textured quad they all fall back to. Also
// the footprint tables of the factories.
#include "mapview/MapView.h"

#include "core/SingletonTable.h"
#include "mapview/MapViewObjectsDetail.h"
#include "sim/CellLists.h"
#include "transport/StationList.h"
#include "world/BuildTool.h"
#include "world/CellRules.h"
#include "world/Land.h"
#include "world/StationTool.h"
#include "world/StructureSprites.h"
#include "world/StructureTable.h"
#include "world/TileRenderer.h"
#include "world/TrackPieceParts.h"
#include "world/TypeClassification.h"
#include "world/WorldGrid.h"

#include <array>
#include <functional>
#include <utility>

// Turns a structure type, rotation and screen position into quads or sprite pictures without
// reading the structure from the grid. Pictures and placement previews share one dispatch,
// Compose, which breaks composite types into parts; types it declines are drawn whole by the
// caller. Stations take a separate path: a layout walk emits the pieces to a callback, and a
// raised station's access columns are put down before that walk. DrawStationPreview has to set
// this shared shift first, because both its column code and its piece callback subtract it from
// direction-0 map projections.
StationPreviewOffset StationPreviewShift;

namespace {

using mapview_detail::BlendNormal;

constexpr float kMarkerQuadSize = 64.0f;
constexpr int kPieceSpriteHeight = 64;
// The cell every composed panel picture is composed around.
constexpr int kPictureAnchor = 100;
constexpr uint32_t kPictureColour = 0xFFFFFFFFu;

constexpr int kLongPlatform = 7;

// Composite types.
constexpr int kFirstGridSubtype = 13;
constexpr int kPortSecondary = 1;
constexpr int kFactorySecondary = 3;
constexpr int kLastFactorySize = 2;
constexpr int kAirportSingle = 0;
constexpr int kAirportComposed = 3;
constexpr int kAirportTerminal = 1;
constexpr int kAirportTower = 2;
constexpr int kAirportApron = 7;
constexpr int kAirportRunwayEdge = 4;
constexpr int kAirportRunwayShoulder = 5;
constexpr int kAirportRunway = 6;
constexpr std::array<int, 7> kRunwayRows = {kAirportRunwayEdge, kAirportRunwayEdge, kAirportRunwayShoulder,
    kAirportRunwayShoulder, kAirportRunway, kAirportRunway, kAirportRunway};
constexpr std::array<int, 4> kSiteFloorBases = {12, 17, 22, 27};

CStructureTable* Types() { return SingletonTable.structureTable; }
bool HasType(int category, int subtype) {
    const CStructureTable* types = Types();
    return types && types->GetRecord(category, subtype);
}

// The variant whose texture origins a type uses for a rotation.
int VariantFor(int variantKind, int rotation) {
    // Kinds 0 and 1 have a single set of origins, kind 2 has one for each parity of the rotation,
    // and other kinds have one for each quarter turn. Rotation 3 therefore gives 0 for kind 1, 1
    // for kind 2 and 3 for a kind such as 4.
    if (variantKind == 1) return 0;
    if (variantKind == 2) return rotation & 1;
    return variantKind == 0 ? 0 : rotation & 3;
}

// Draws a type's whole picture with its top-left corner at (x, y).
void BuildPicture(int category, int subtype, int rotation, float x, float y, float k) {
    // A missing table, type or sprite record ends the call with nothing drawn, so composers can
    // ask for a part without testing it first. The rotation is masked separately for the model and
    // the sprite build, and both must get the same value, or the texture would not match the
    // sprite's geometry.
    CStructureTable* types = Types();
    if (!types || !types->GetRecord(category, subtype)) return;
    StructureSpriteRecord* record = types->GetSpriteRecord(category, subtype);
    if (!record) return;
    CStructureSprites::Build(
        x, y, *record, types->GetModelForRotation(category, subtype, rotation & 3, 0, 0), rotation & 3, k);
}

// How a composer draws its parts.
struct ComposeMode {
    // Chooses between the two ways a part is drawn: set, it becomes a flat quad through
    // EmitTileQuad; clear, it becomes the type's sprite picture through BuildPicture.
    bool marker = false;
    // Takes effect only together with the marker flag. Sprite pictures get no tint, and the
    // airport quad drawn in picture mode uses kPictureColour directly.
    uint32_t colour = kPictureColour;
};

// Projects a part cell and the anchor with the direction-0 tables at scale 1
// and draws the part at the screen position moved by the scaled difference.
struct Composer {
    // Held by reference, so a Composer must not outlive the renderer. Compose creates one on its
    // stack for a single drawing.
    const CTileRenderer& renderer;
    ComposeMode mode;
    int rotation;
    int screenX, screenY;
    float scale;
    int anchorX = 0, anchorY = 0;
    int anchorCellX = kPictureAnchor, anchorCellY = kPictureAnchor;

    Composer(const CTileRenderer& r, ComposeMode m, int rot, int x, int y, float s)
        : renderer(r), mode(m), rotation(rot), screenX(x), screenY(y), scale(s) {
        // The anchor cell is projected once, as a 1 by 1 piece of the standard height, and lands
        // exactly on the requested screen position. Part measures from this point, so the absolute
        // map position of cell (100, 100) cancels out.
        ProjectSpriteAnchor(
            renderer, 0, anchorCellX, anchorCellY, 0, 1, 1, kPieceSpriteHeight, anchorX, anchorY, 1.0f, 1);
    }

    // Draws one part relative to the anchor. The footprint given here affects only the projection,
    // so a caller must pass the size the part really covers in this rotation. A type without a
    // record is skipped, and the remaining parts are still drawn.
    void Part(int category, int subtype, int cellX, int cellY, int width, int depth, int typeRotation) const {
        if (!HasType(category, subtype)) return;
        const CStructureTable* types = Types();
        int px = 0, py = 0;
        ProjectSpriteAnchor(renderer, 0, cellX, cellY, 0, width, depth,
            types->GetPartSizeY(category, subtype, typeRotation & 3), px, py, 1.0f, 1);
        // The difference is scaled and then cut to whole pixels, while the requested position
        // itself is not scaled. A part projected 33 pixels right of the anchor at scale 0.5 gives
        // 16.5, cut to 16, and so lands at screenX + 16.
        const float x = float(screenX + int(float(px - anchorX) * scale));
        const float y = float(screenY + int(float(py - anchorY) * scale));
        if (mode.marker)
            EmitTileQuad(
                category, subtype, typeRotation, 0, x, y, kMarkerQuadSize, kMarkerQuadSize, scale, mode.colour);
        else
            BuildPicture(category, subtype, typeRotation, x, y, scale);
    }
    // Every cell of a block of one type, rows of the second size outermost.
    void Block(int category, int subtype, const CellArea& area) const {
        // The area's offsets count from the anchor cell. With dx = -2 and width 3, the columns are
        // cells 98, 99 and 100. A width or depth of zero draws nothing.
        for (int j = 0; j < area.depth; ++j)
            for (int i = 0; i < area.width; ++i)
                Part(category, subtype, anchorCellX + area.dx + i, anchorCellY + area.dy + j, 1, 1, rotation);
    }
};

// Stacks floor pictures straight up from the screen position, so it needs neither a projection nor
// a Composer. The marker does not follow the building's height: it is two quads, one rise apart.
void ComposeBuilding(ComposeMode mode, int category, int subtype, int rotation, int screenX, int screenY, float scale) {
    // Three neighbouring subtypes share one set of floor pieces: 0 to 2 start at 12, 3 to 5 at 17,
    // 6 to 8 at 22. A subtype outside 0 to 8, negative ones included, takes the last set at 27,
    // which keeps the index within the table.
    const int base = kSiteFloorBases[std::size_t(subtype >= 0 && subtype <= 8 ? subtype / 3 : 3)];
    // The rise is cut to a whole number before it is multiplied by the floor number, which keeps
    // the floors evenly spaced. At scale 0.5, 16.5 becomes 16, so the third floor stands 32 pixels
    // up.
    const float rise = float(int(33.0f * scale));
    if (mode.marker) {
        for (int f = 0; f < 2; ++f)
            EmitTileQuad(category, base + 2 * f, rotation, 0, float(screenX), float(screenY) - rise * float(f),
                kMarkerQuadSize, kMarkerQuadSize, scale, mode.colour);
        return;
    }
    const CStructureTable* types = Types();
    const int floors = types ? types->GetHeightLevels(category, subtype) : 1;
    for (int f = 0; f < floors; ++f) {
        // The first floor is tested before the last, so a building of one floor gets the bottom
        // piece. For subtype 4 the base is 17, and three floors use the pieces 18, 20 and 21.
        const int s = f == 0 ? base + 1 : f == floors - 1 ? base + 4 : base + 3;
        BuildPicture(category, s, rotation, float(screenX), float(screenY) - rise * float(f), scale);
    }
}

// Fills the footprint of the requested subtype with pieces of subtype 0. The subtype supplies the
// width and depth alone; its own picture is not drawn. A 2 by 3 footprint gives six pieces, from
// cell (100, 100) to (101, 102).
void ComposeGrid(const Composer& c, int subtype) {
    const CStructureTable* types = Types();
    if (!types || !types->GetRecord(CategoryMaterialYard, subtype)) return;
    const int w = types->GetFootprintWidth(CategoryMaterialYard, subtype, c.rotation);
    const int d = types->GetFootprintDepth(CategoryMaterialYard, subtype, c.rotation);
    for (int j = 0; j < d; ++j)
        for (int i = 0; i < w; ++i)
            c.Part(CategoryMaterialYard, 0, kPictureAnchor + i, kPictureAnchor + j, 1, 1, c.rotation);
}

// The block of secondary cells goes first and the main building after it, so the building is
// submitted on top. The block does not depend on the record of subtype 0, which is looked up only
// for the building's footprint.
void ComposePort(const Composer& c) {
    c.Block(CategoryPort, kPortSecondary, PortMaterialAreaTable[std::size_t(c.rotation & 3)]);
    const CStructureTable* types = Types();
    if (!types || !types->GetRecord(CategoryPort, 0)) return;
    c.Part(CategoryPort, 0, kPictureAnchor, kPictureAnchor, types->GetFootprintWidth(CategoryPort, 0, c.rotation),
        types->GetFootprintDepth(CategoryPort, 0, c.rotation), c.rotation);
}

// Reuses the public footprint functions, so the picture follows the same layout table as their
// other callers. The yard comes first, then the main part at its own offset with its full
// footprint. The four values are overwritten by the second call, so the yard has to be drawn
// before it.
void ComposeFactory(const Composer& c, int size) {
    int w = 0, d = 0, dx = 0, dy = 0;
    if (!GetFootprintOffsetsA(size, c.rotation, w, d, dx, dy)) return;
    c.Block(CategoryFactory, kFactorySecondary, CellArea{w, d, dx, dy});
    if (!GetFootprintOffsetsB(size, c.rotation, w, d, dx, dy)) return;
    // In a marker the main part moves by an extra shift, and the size that comes with the shift is
    // ignored. For size 1 in rotation 2 the shift is (2, 0), so the part lies two cells further
    // along x than in the panel picture.
    if (c.mode.marker) {
        int cw = 0, cd = 0, cx = 0, cy = 0;
        if (GetFootprintOffsetsC(size, c.rotation, cw, cd, cx, cy)) {
            dx += cx;
            dy += cy;
        }
    }
    c.Part(CategoryFactory, size, kPictureAnchor + dx, kPictureAnchor + dy, w, d, c.rotation);
}

// The longer side of the area is taken as the runway's direction, and the row types change across
// the shorter side. Reversing reads the row table from its far end: with seven rows, row 0 takes
// entry 6 and row 6 takes entry 0. A square area counts as running along y.
void ComposeRunway(const Composer& c, const CellArea& area, bool reversed) {
    const bool alongX = area.width > area.depth;
    const int rows = alongX ? area.depth : area.width;
    const int length = alongX ? area.width : area.depth;
    for (int row = 0; row < rows && row < int(kRunwayRows.size()); ++row) {
        const int subtype = kRunwayRows[std::size_t(reversed ? rows - 1 - row : row)];
        for (int i = 0; i < length; ++i) {
            const int x = kPictureAnchor + area.dx + (alongX ? i : row);
            const int y = kPictureAnchor + area.dy + (alongX ? row : i);
            c.Part(CategoryAirport, subtype, x, y, 1, 1, c.rotation);
        }
    }
}

// Handles three cases. Subtype 0 is drawn as the terminal piece alone, subtype 3 is put together
// from aprons, runways and buildings, and other subtypes become one quad of the fixed size, even
// in picture mode.
void ComposeAirport(const Composer& c, int subtype) {
    const CStructureTable* types = Types();
    if (subtype == kAirportSingle) {
        if (!types || !types->GetRecord(CategoryAirport, kAirportTerminal)) return;
        if (!c.mode.marker) {
            BuildPicture(CategoryAirport, kAirportTerminal, c.rotation, float(c.screenX), float(c.screenY), c.scale);
            return;
        }
        const int v = c.rotation & 3;
        // The quad takes the terminal's real part size for this rotation instead of the fixed
        // marker size, so the tinted area has the same extent as the terminal's picture.
        EmitTileQuad(CategoryAirport, kAirportTerminal, c.rotation, 0, float(c.screenX), float(c.screenY),
            float(types->GetPartSizeX(CategoryAirport, kAirportTerminal, v)),
            float(types->GetPartSizeY(CategoryAirport, kAirportTerminal, v)), c.scale, c.mode.colour);
        return;
    }
    if (subtype != kAirportComposed) {
        EmitTileQuad(CategoryAirport, subtype, c.rotation, 0, float(c.screenX), float(c.screenY), kMarkerQuadSize,
            kMarkerQuadSize, c.scale, c.mode.marker ? c.mode.colour : kPictureColour);
        return;
    }
    // The first apron and runway are submitted before the two buildings, the second pair after
    // them. The two runways have opposite row orders, and the order swaps at rotations 2 and 3: at
    // rotation 1 the second runway is the reversed one, at rotation 2 the first.
    const std::size_t r = std::size_t(c.rotation & 3);
    const bool firstReversed = r >= 2;
    c.Block(CategoryAirport, kAirportApron, AirportPreviewAreaTable[0][r]);
    ComposeRunway(c, AirportPreviewAreaTable[2][r], firstReversed);
    c.Part(CategoryAirport, kAirportTerminal, kPictureAnchor, kPictureAnchor, 1, 1, c.rotation);
    c.Part(CategoryAirport, kAirportTower, kPictureAnchor, kPictureAnchor, 1, 1, c.rotation);
    c.Block(CategoryAirport, kAirportApron, AirportPreviewAreaTable[1][r]);
    ComposeRunway(c, AirportPreviewAreaTable[3][r], !firstReversed);
}

// The dispatch shared by pictures and previews: true when a composer drew.
bool Compose(ComposeMode mode, int category, int subtype, int rotation, int screenX, int screenY, float scale) {
    const CTileRenderer* renderer = SingletonTable.tileRenderer;
    // These two categories are tested ahead of the renderer check because their floors are placed
    // from the screen position alone.
    if (category == CategoryHighRiseBuildings || category == CategorySkyscrapers) {
        ComposeBuilding(mode, category, subtype, rotation, screenX, screenY, scale);
        return true;
    }
    const bool factory = category == CategoryFactory && subtype >= 0 && subtype <= kLastFactorySize;
    const bool port = category == CategoryPort && subtype == 0;
    // Subtypes of this category below 13 are not composed. They return false here, and the caller
    // draws them as a single picture or quad.
    const bool grid = category == CategoryMaterialYard && subtype >= kFirstGridSubtype;
    const bool airport = category == CategoryAirport;
    if (!factory && !port && !grid && !airport) return false;
    // Returning true marks the type as handled although nothing was drawn. The callers then skip
    // their fallback, which would otherwise show one piece in place of the composed structure.
    if (!renderer) return true;
    const Composer c(*renderer, mode, rotation & 3, screenX, screenY, scale);
    if (factory)
        ComposeFactory(c, subtype);
    else if (port)
        ComposePort(c);
    else if (grid)
        ComposeGrid(c, subtype);
    else
        ComposeAirport(c, subtype);
    return true;
}

// The factories' third table: the main part's shift in the placement
// marker.
constexpr std::array<std::array<CellArea, 4>, 3> kFactoryMarkerShift = {{
    {{{2, 2, 0, 0}, {2, 2, 0, 0}, {2, 2, 0, 1}, {2, 2, 1, 0}}},
    {{{5, 2, 0, 0}, {2, 5, 0, 2}, {5, 2, 2, 0}, {2, 5, 0, 0}}},
    {{{4, 4, 0, 0}, {4, 4, 0, 0}, {4, 4, 0, 2}, {4, 4, 2, 0}}},
}};

// Copies an area into the four outputs and returns 1, so the footprint functions can return it
// directly as their success value.
int ReadArea(const CellArea& a, int& first, int& second, int& dx, int& dy) {
    first = a.width;
    second = a.depth;
    dx = a.dx;
    dy = a.dy;
    return 1;
}

bool ValidSizeClass(int sizeClass) { return sizeClass >= 0 && sizeClass <= kLastFactorySize; }

} // namespace

// --- colours, quads, pictures and previews ---

uint32_t PlacementColour(int state) {
    // States 3 and 5 share a colour. A state outside 1 to 6 gets the default, which differs from
    // state 6 only in its top byte.
    switch (state) {
    case 1: return 0xB0FF8080u;
    case 2: return 0xB0000000u;
    case 3:
    case 5: return 0xB0FFFF00u;
    case 4: return 0xB078D2FAu;
    case 6: return 0xFFFFFFFFu;
    default: return 0xB0FFFFFFu;
    }
}

// Draws a type as one flat quad. The width and height are unscaled sizes and serve twice:
// multiplied by the scale they give the screen extent, and divided by the texture size they give
// the part of the texture to show. Scaling thus stretches the same picture and does not reveal
// more of it. An unknown type still submits its quad, with an empty texture and the colour.
void EmitTileQuad(int category, int subtype, int rotation, int levelOffset, float x, float y, float width, float height,
    float scale, uint32_t colour) {
    const CStructureTable* types = Types();
    const StructureTypeRecord* type = types ? types->GetRecord(category, subtype) : nullptr;
    gpu::TexturePtr texture;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (type) {
        texture = types->GetModelForRotation(category, subtype, rotation & 3, levelOffset, 0);
        // Types that fail this test keep the full texture span from 0 to 1. For the others, a
        // width of 64 in a texture 256 wide covers a quarter of it, so u1 is u0 + 0.25.
        if (type->singleTexture != -1 || (type->flags & kStructureFlagSpritePath)) {
            const int variant = VariantFor(type->variantKind, rotation);
            int originSubtype = subtype;
            // Track types of variant kind 0 have one origin each, so a turned track is found by
            // taking the origin of the subtype it turns into. Only the origin comes from that
            // subtype; the texture and its size stay with the requested one. Without a record for
            // the turned subtype, the original origin is kept.
            if (type->variantKind == 0 && category == CategoryTrack) {
                const int turned = RotateTypeCode(subtype, rotation & 3);
                if (types->GetRecord(category, turned)) originSubtype = turned;
            }
            const int texW = types->GetTextureWidth(category, subtype, variant);
            const int texH = types->GetTextureHeight(category, subtype, variant);
            u0 = types->GetTextureU(category, originSubtype, variant);
            v0 = types->GetTextureV(category, originSubtype, variant);
            // A texture size of zero would divide by zero, so the span collapses to nothing
            // instead.
            u1 = u0 + (texW > 0 ? width / float(texW) : 0.0f);
            v1 = v0 + (texH > 0 ? height / float(texH) : 0.0f);
        }
    }
    BlendNormal(true);
    mapview_detail::SubmitQuad(x, y, x + width * scale, y + height * scale, colour, texture, u0, v0, u1, v1);
    BlendNormal(false);
}

// Blending is switched on around the whole picture because BuildPicture does not do it itself. An
// airport quad drawn through EmitTileQuad switches it off earlier, which does no harm as it is the
// last thing drawn in that case.
void DrawStructurePicture(int category, int subtype, int rotation, int screenX, int screenY, float scale) {
    BlendNormal(true);
    if (!Compose(ComposeMode{}, category, subtype, rotation, screenX, screenY, scale))
        BuildPicture(category, subtype, rotation, float(screenX), float(screenY), scale);
    BlendNormal(false);
}

namespace {

// The cell a multi-cell track sprite's parts are measured from.
constexpr int kSpriteReferenceCell = 10;

// The sprite quad of one track piece at a screen position, in its own
// colours.
void EmitTrackPieceQuad(int subtype, int viewDirection, float x, float y, float scale) {
    const CStructureTable* types = Types();
    if (!types || !types->GetRecord(CategoryTrack, subtype)) return;
    const int v = viewDirection & 3;
    EmitTileQuad(CategoryTrack, subtype, v, 0, x, y, float(types->GetPartSizeX(CategoryTrack, subtype, v)),
        float(types->GetPartSizeY(CategoryTrack, subtype, v)), scale, PlacementColour(kPlacementStateOpaque));
}

} // namespace

// A subtype without a parts entry is one quad at the given position. Otherwise each part is a quad
// of its own, moved by the projected distance between its cell and a reference cell, so that only
// the offsets matter. The reference at (10, 10) lets a part offset of -1 look up cell 9.
void DrawTrackPieceSprite(int subtype, int viewDirection, int screenX, int screenY, float scale) {
    const TrackPieceParts* parts = FindTrackPieceParts(subtype);
    if (!parts) {
        EmitTrackPieceQuad(subtype, viewDirection, float(screenX), float(screenY), scale);
        return;
    }
    const int d = viewDirection & 3;
    const int refX = LookupTileScreenX(d, 1, kSpriteReferenceCell, kSpriteReferenceCell);
    const int refY = LookupTileScreenY(d, 1, kSpriteReferenceCell, kSpriteReferenceCell);
    for (int i = 0; i < parts->count; ++i) {
        const TrackPieceOffset o = parts->offsets[std::size_t(i)];
        const int px = LookupTileScreenX(d, 1, kSpriteReferenceCell + o.dx, kSpriteReferenceCell + o.dy);
        const int py = LookupTileScreenY(d, 1, kSpriteReferenceCell + o.dx, kSpriteReferenceCell + o.dy);
        EmitTrackPieceQuad(TrackPiecePartSubtype(subtype, i), viewDirection, float(screenX) + float(px - refX) * scale,
            float(screenY) + float(py - refY) * scale, scale);
    }
}

// Composite types are tinted part by part through Compose. Everything else is one quad of the
// type's part size for the rotation, or 64 by 64 when the type has no record, so a marker is
// submitted even for an unknown type.
void DrawPlacementPreview(int state, int category, int subtype, int rotation, int screenX, int screenY, float scale) {
    const ComposeMode mode{true, PlacementColour(state)};
    if (Compose(mode, category, subtype, rotation, screenX, screenY, scale)) return;
    const CStructureTable* types = Types();
    const bool has = types && types->GetRecord(category, subtype);
    const int v = rotation & 3;
    EmitTileQuad(category, subtype, rotation, 0, float(screenX), float(screenY),
        has ? float(types->GetPartSizeX(category, subtype, v)) : kMarkerQuadSize,
        has ? float(types->GetPartSizeY(category, subtype, v)) : kMarkerQuadSize, scale, mode.colour);
}

// Gives the yard's area. A size class outside 0 to 2 returns 0 and leaves the four outputs
// untouched, so a caller has to test the result before using them; the other two footprint
// functions do the same.
int GetFootprintOffsetsA(int sizeClass, int rotation, int& first, int& second, int& dx, int& dy) {
    if (!ValidSizeClass(sizeClass)) return 0;
    return ReadArea(FactoryLayoutTable[std::size_t(sizeClass)][std::size_t(rotation & 3)].yard, first, second, dx, dy);
}

// Gives the main building's area, repacked from separate layout fields so that ReadArea can serve
// it too.
int GetFootprintOffsetsB(int sizeClass, int rotation, int& first, int& second, int& dx, int& dy) {
    if (!ValidSizeClass(sizeClass)) return 0;
    const FactoryLayout& f = FactoryLayoutTable[std::size_t(sizeClass)][std::size_t(rotation & 3)];
    return ReadArea(CellArea{f.width, f.depth, f.buildingDx, f.buildingDy}, first, second, dx, dy);
}

int GetFootprintOffsetsC(int sizeClass, int rotation, int& first, int& second, int& dx, int& dy) {
    if (!ValidSizeClass(sizeClass)) return 0;
    return ReadArea(kFactoryMarkerShift[std::size_t(sizeClass)][std::size_t(rotation & 3)], first, second, dx, dy);
}

// --- stations ---

namespace {

struct ColumnCell {
    int x = 0, y = 0;
    bool needsLines = false; // asked only for a station of more than one line
};

// The end columns of a station, relative to its anchor, by rotation.
ColumnCell EndColumnCell(const StationDrawValues& s, int column) {
    // For an anchor at (50, 50), two lines, length 5 and rotation 0, the columns stand at (46,
    // 48), (50, 48), (46, 49) and (50, 49). With one line the first pair falls on the second,
    // since y - n equals y - 1. The flag marks such cells, so that a column is not put down twice.
    const int x = s.x, y = s.y, n = s.lines, p = s.length;
    switch (s.rotation & 3) {
    case 0: {
        const ColumnCell c[4] = {{x - p + 1, y - n, true}, {x, y - n, true}, {x - p + 1, y - 1}, {x, y - 1}};
        return c[column & 3];
    }
    case 1: {
        const ColumnCell c[4] = {{x - n, y - p + 1, true}, {x - 1, y - p + 1}, {x - n, y, true}, {x - 1, y}};
        return c[column & 3];
    }
    case 2: {
        const ColumnCell c[4] = {{x - p + 1, y - n + 1}, {x, y - n + 1}, {x - p + 1, y, true}, {x, y, true}};
        return c[column & 3];
    }
    default: {
        const ColumnCell c[4] = {{x - n + 1, y - p + 1}, {x, y - p + 1, true}, {x - n + 1, y}, {x, y, true}};
        return c[column & 3];
    }
    }
}

ColumnCell MiddleColumnCell(const StationDrawValues& s) {
    const int x = s.x, y = s.y, n = s.lines;
    // The distance puts the support near the platform's middle. At rotation 0 with x = 50, length
    // 7 covers 44 to 50 and gives 47; length 5 covers 46 to 50 and gives 48.
    const int a = s.length == kLongPlatform ? 3 : 2; // along the building row
    switch (s.rotation & 3) {
    case 0: return {x - a, y};
    case 1: return {x, y - a + 1};
    case 2: return {x - a + 1, y - n};
    default: return {x - n, y - a};
    }
}

// The column's second cell: beside it along the building row.
void MiddleSecondCell(int rotation, int x, int y, int& sx, int& sy) {
    sx = (rotation & 1) ? x : x - 1;
    sy = (rotation & 1) ? y - 1 : y;
}

// What the test before a column finds at one cell and level.
enum class ColumnBlock { None, Refused, Station };

// Another station blocks an end column, but the middle support may rest on it, so that case is
// reported separately. The category tests come first, so a station cell never reaches the
// structure test.
ColumnBlock TestColumnCell(const CWorldGrid& grid, int x, int y, int level, bool middle) {
    const int category = grid.GetCellCategory(level, x, y);
    if (category == CategoryTrack || category == CategoryRoad) return ColumnBlock::Refused;
    if (category == CategoryStation) return middle ? ColumnBlock::Station : ColumnBlock::Refused;
    if (IsLevelInStructure2(grid, x, y, level, 0) == 1) return ColumnBlock::Refused;
    return ColumnBlock::None;
}


// Draws or writes one level cell of a column.
void PutColumnLevel(CTileRenderer& renderer, StationAccessWay way, const StationPanelPlace& place, int subtype,
    int rotation, int x, int y, int level) {
    // Writing places a real object in the grid and ignores the result, so a level that cannot be
    // placed does not stop the levels above it. The other two ways only draw.
    if (way == StationAccessWay::Write) {
        if (CWorldGrid* grid = SingletonTable.worldGrid)
            (void)grid->PutObject(CategoryStation, subtype, rotation, x, y, level, 0, 0);
        return;
    }
    CStructureTable* types = Types();
    if (!types || !types->GetRecord(CategoryStation, subtype)) return;
    StructureSpriteRecord* record = types->GetSpriteRecord(CategoryStation, subtype);
    if (!record) return;
    const int w = types->GetFootprintWidth(CategoryStation, subtype, rotation);
    const int d = types->GetFootprintDepth(CategoryStation, subtype, rotation);
    const int h = types->GetPartSizeY(CategoryStation, subtype, rotation & 3);
    const gpu::TexturePtr texture = types->GetModelForRotation(CategoryStation, subtype, rotation & 3, 0, 0);
    // A negative scale stands for the renderer's current zoom, which is what DrawStationPreview
    // passes.
    const float k = place.scale < 0.0f ? renderer.zoom : place.scale;
    int sx = 0, sy = 0;
    if (way == StationAccessWay::MapPreview) {
        ProjectCellToScreen(sx, sy, 0, x, y, level, w, d, h, -1.0f);
        // Each previewed level is recorded as a changed cell at its map position, not at the
        // shifted screen position used for drawing.
        AddChangedCell(x, y, level);
        CStructureSprites::Build(
            float(sx - StationPreviewShift.x), float(sy - StationPreviewShift.y), *record, texture, rotation & 3, k);
        return;
    }
    // For a panel, the cell's distance from the projected picture anchor is scaled and added to
    // the requested screen position, by the same formula DrawStationPicture uses for its own
    // pieces.
    ProjectSpriteAnchor(renderer, 0, x, y, level, w, d, h, sx, sy, 1.0f, 1);
    CStructureSprites::Build(float(place.screenX - int(float(place.anchorX - sx) * k)),
        float(place.screenY - int(float(place.anchorY - sy) * k)), *record, texture, rotation & 3, k);
}

} // namespace

// Puts one end column down from the ground to the level below the station. It returns 1 if the
// column was made, and 0 if it is a duplicate, off the map, without height or blocked.
int DrawStationAccess(CTileRenderer& renderer, StationAccessWay way, const StationDrawValues& station, int column,
    const StationPanelPlace& place) {
    const ColumnCell cell = EndColumnCell(station, column);
    if (cell.needsLines && station.lines <= 1) return 0;
    if (!OnMap(cell.x, cell.y)) return 0;
    const int ground = GroundLevelAt(cell.x, cell.y);
    if (station.level <= ground) return 0;
    const CWorldGrid* grid = SingletonTable.worldGrid;
    // The whole height is tested before the first piece goes down, so a blocked column leaves no
    // partial one behind. With the station at level 5 and the ground at 2, levels 4, 3 and 2 are
    // tested, then 2, 3 and 4 are filled. Panel pictures skip the test, as the map's contents have
    // no bearing on them.
    if (way != StationAccessWay::Panel && grid)
        for (int level = station.level - 1; level >= ground; --level)
            if (TestColumnCell(*grid, cell.x, cell.y, level, false) != ColumnBlock::None) return 0;
    for (int level = ground; level < station.level; ++level)
        PutColumnLevel(renderer, way, place, kStationPillar, station.rotation & 3, cell.x, cell.y, level);
    return 1;
}

// Like the end columns, but it tests two cells at each level and may stop on top of a lower
// station. The pieces themselves are put at the first cell only, turned a quarter from the
// station's rotation.
int DrawStationAccessMiddle(
    CTileRenderer& renderer, StationAccessWay way, const StationDrawValues& station, const StationPanelPlace& place) {
    const ColumnCell cell = MiddleColumnCell(station);
    int secondX = 0, secondY = 0;
    MiddleSecondCell(station.rotation, cell.x, cell.y, secondX, secondY);
    if (!OnMap(cell.x, cell.y) || !OnMap(secondX, secondY)) return 0;
    const int ground = GroundLevelAt(cell.x, cell.y);
    if (station.level <= ground) return 0;
    int bottom = ground;
    bool onStation = false;
    const CWorldGrid* grid = SingletonTable.worldGrid;
    // The search runs downwards, so the highest station below is the one found. With the station
    // at level 6, the ground at 2 and another station at level 4, the bottom becomes 5 and a
    // single piece is put there. An obstacle met above that station refuses the support; what lies
    // below it is not looked at.
    if (way != StationAccessWay::Panel && grid)
        for (int level = station.level - 1; level >= ground && !onStation; --level)
            for (const auto& [x, y] : {std::pair{cell.x, cell.y}, std::pair{secondX, secondY}}) {
                const ColumnBlock found = TestColumnCell(*grid, x, y, level, true);
                if (found == ColumnBlock::Refused) return 0;
                if (found == ColumnBlock::Station) {
                    bottom = level + 1;
                    onStation = true;
                    break;
                }
            }
    const int rotation = (station.rotation + 1) & 3;
    for (int level = bottom; level < station.level; ++level) {
        // The ground piece is used just for the lowest level of a support that really reaches the
        // ground; one resting on a station consists of middle pieces throughout.
        const int subtype = level == ground && !onStation ? kStationGroundSupport : kStationMiddleSupport;
        PutColumnLevel(renderer, way, place, subtype, rotation, cell.x, cell.y, level);
    }
    // A station directly below leaves no level to fill, so the result is 0 although nothing
    // refused the support.
    return bottom < station.level ? 1 : 0;
}

void DrawStationAccessColumns(
    CTileRenderer& renderer, StationAccessWay way, const StationDrawValues& station, const StationPanelPlace& place) {
    constexpr int kMiddle = -1;
    static constexpr std::array<std::array<int, 5>, 4> kOrder = {{
        {0, 1, 2, 3, kMiddle},
        {0, 1, kMiddle, 2, 3},
        {kMiddle, 0, 1, 2, 3},
        {0, 1, kMiddle, 2, 3},
    }};
    // The middle support's place in the order depends on the rotation, so that columns with a
    // larger y are submitted later. At rotation 0 its row lies beyond both pairs and it comes
    // last; at rotation 2 it has the smallest y and comes first.
    for (const int column : kOrder[std::size_t(station.rotation & 3)]) {
        if (column == kMiddle)
            (void)DrawStationAccessMiddle(renderer, way, station, place);
        else
            (void)DrawStationAccess(renderer, way, station, column, place);
    }
}

namespace {

int StationPartHeight(int kind, int length, int rotation) {
    const bool longPlatform = length == kLongPlatform;
    // The height comes from one representative subtype for the kind and length. If that type has
    // no record, the standard height of 64 is used, so the projection still gets a usable value.
    const int s0 = kind == 2 ? (longPlatform ? 30 : 14) : (longPlatform ? 21 : 5);
    return HasType(CategoryStation, s0) ? Types()->GetPartSizeY(CategoryStation, s0, rotation & 3) : kPieceSpriteHeight;
}

// A layout ends at its first entry of category 0 or at the fixed capacity. A null layout counts as
// empty, and the walk then emits nothing.
int LayoutCount(const StationLayoutEntry* layout) {
    int n = 0;
    while (layout && n < kStationLayoutEntries && layout[n].category != 0) ++n;
    return n;
}

// Where a layout entry's pieces go, and how each is drawn.
using PieceSink = std::function<void(
    int category, int subtype, int rotation, int x, int y, int width, int depth, int spriteHeight, int variant)>;

// The layout entries in the walk order of the rotation. preview: cells of
// the map around (x, y); otherwise the picture's cells around (100, 100).
void WalkStationLayout(const StationDrawValues& s, bool preview, int h0, const PieceSink& sink) {
    const StationLayoutEntry* layout = GetStationLayout(s.lines, s.kind, s.length);
    const int count = LayoutCount(layout);
    const int r = s.rotation & 3, n = s.lines, p = s.length;
    for (int i = 0; i < count; ++i) {
        // Rotations 2 and 3 read the layout backwards, which reverses the order in which rows are
        // submitted to match the half turn.
        const StationLayoutEntry& e = layout[r < 2 ? i : count - 1 - i];
        const int rotation = e.mirrored == 1 ? (r + 2) & 3 : r;
        const int o = e.rowOffset;
        int rx = 0, ry = 0;
        if (preview) {
            // The row offset runs along y for even rotations and along x for odd ones. For an
            // anchor at (50, 50), two lines and an offset of -1, the row lies at y = 49 in
            // rotation 0, since 50 - 1 is 49, and also in rotation 2, since 50 - 2 + 1 is 49.
            const int cells[4][2] = {{s.x, s.y + o}, {s.x + o, s.y}, {s.x, s.y - n - o}, {s.x - n - o, s.y}};
            rx = cells[r][0];
            ry = cells[r][1];
        } else {
            rx = kPictureAnchor;
            ry = kPictureAnchor + (r == 1 || r == 2 ? n + o : o);
        }
        if (e.category == CategoryTrack) {
            // A track entry becomes one piece for each cell of the platform's length. In a preview
            // with length 5 at x = 50, even rotations run from 46 up to 50, while odd ones run
            // from s.y downwards.
            for (int t = 0; t < p; ++t) {
                int cx = rx, cy = ry;
                if (preview) {
                    if (r & 1)
                        cy = s.y - t;
                    else
                        cx = s.x - p + 1 + t;
                } else {
                    cx = r == 0 || r == 3 ? kPictureAnchor - p + 1 + t : kPictureAnchor + p - 1 - t;
                }
                sink(e.category, e.subtype, rotation, cx, cy, 1, 1, kPieceSpriteHeight, 0);
            }
        } else {
            // Other entries are one sprite over the whole length. A preview swaps its footprint
            // for odd rotations because it projects in direction 0; a panel picture projects in
            // the rotation itself, so its footprint stays length by 1.
            const bool swap = preview && (r & 1);
            sink(e.category, e.subtype, rotation, rx, ry, swap ? 1 : p, swap ? p : 1, h0, rotation);
        }
    }
}

// Unlike BuildPicture, this passes the variant on without masking it, so the caller must supply 0
// to 3. The layout walk does: it gives 0 for track and a masked rotation otherwise.
void BuildPiece(int category, int subtype, int variant, float x, float y, float k) {
    CStructureTable* types = Types();
    if (!types || !types->GetRecord(category, subtype)) return;
    StructureSpriteRecord* record = types->GetSpriteRecord(category, subtype);
    if (!record) return;
    CStructureSprites::Build(x, y, *record, types->GetModelForRotation(category, subtype, variant, 0, 0), variant, k);
}

} // namespace

void DrawStationPreview(
    CTileRenderer& renderer, int kind, int lines, int length, int height, int rotation, int x, int y, int level) {
    const int r = rotation & 3;
    const int h0 = StationPartHeight(kind, length, r);
    // The extents of the station on the map: one row more than its lines across, its length along,
    // exchanged for odd rotations.
    const int a = (r & 1) ? lines + 1 : length;
    const int b = (r & 1) ? length : lines + 1;
    const int v = renderer.viewDirection & 3;
    const int cells[4][2] = {{x, y}, {x - b + 1, y}, {x - a + 1, y - b + 1}, {x, y - a + 1}};
    int vx = 0, vy = 0, ox = 0, oy = 0;
    ProjectCellToScreen(vx, vy, v, cells[v][0], cells[v][1], level, 1, 1, kPieceSpriteHeight, -1.0f);
    ProjectCellToScreen(ox, oy, 0, x, y, level, 1, 1, kPieceSpriteHeight, -1.0f);
    // The difference between the anchor in direction 0 and the matching corner in the current
    // view. Subtracting it from direction-0 positions moves the anchor from (ox, oy) to (vx, vy),
    // and the other pieces keep their distance to it. It must be set before the columns are drawn,
    // as they read it too.
    StationPreviewShift = {ox - vx, oy - vy};

    const StationDrawValues station{kind, lines, length, r, x, y, level};
    BlendNormal(true);
    if (height > 0 && kind == kStationElevated)
        DrawStationAccessColumns(renderer, StationAccessWay::MapPreview, station, StationPanelPlace{0, 0, 0, 0, -1.0f});
    WalkStationLayout(station, true, h0,
        [&](int category, int subtype, int, int cx, int cy, int w, int d, int spriteHeight, int variant) {
            int sx = 0, sy = 0;
            ProjectCellToScreen(sx, sy, 0, cx, cy, level, w, d, spriteHeight, -1.0f);
            BuildPiece(category, subtype, variant, float(sx - StationPreviewShift.x), float(sy - StationPreviewShift.y),
                renderer.zoom);
        });
    BlendNormal(false);
}

void DrawStationPicture(CTileRenderer& renderer, int kind, int lines, int length, int rotation, int screenX,
    int screenY, float scale, int height) {
    const int r = rotation & 3;
    const int h0 = StationPartHeight(kind, length, r);
    int ax = 0, ay = 0;
    // The anchor is projected with the footprint and height of a full-length part, so such a part
    // at cell (100, 100) lands exactly on the requested screen position.
    ProjectSpriteAnchor(renderer, r, kPictureAnchor, kPictureAnchor, 0, length, 1, h0, ax, ay, 1.0f, 1);
    BlendNormal(true);
    // The picture stands at level 0: its columns (from the ground up to the
    // level below) are empty, so a raised station shows without them.
    const StationDrawValues station{kind, lines, length, r, kPictureAnchor, kPictureAnchor, 0};
    if (height > 0 && kind == kStationElevated)
        DrawStationAccessColumns(
            renderer, StationAccessWay::Panel, station, StationPanelPlace{screenX, screenY, ax, ay, scale});
    WalkStationLayout(station, false, h0,
        [&](int category, int subtype, int, int cx, int cy, int w, int d, int spriteHeight, int variant) {
            int ix = 0, iy = 0;
            ProjectSpriteAnchor(renderer, r, cx, cy, 0, w, d, spriteHeight, ix, iy, 1.0f, 1);
            BuildPiece(category, subtype, variant, float(screenX - int(float(ax - ix) * scale)),
                float(screenY - int(float(ay - iy) * scale)), scale);
        });
    BlendNormal(false);
}
