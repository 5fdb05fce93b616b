/*
 * Keeps the interface's pictures in parallel arrays under one index: public tables hold the sizes,
 * slots hold texture, quad and failure mark, and path arrays name the files. A load runs only
 * while the entry's width is 0 and the slot has no failure mark; LoadPicture does it singly,
 * LoadBatch through the device and a work pool. The load calls also reset the quad, so a drawer
 * loads first, then places the quad, then draws, as DrawUiPictureTurned does. The order of names
 * in the path builders fixes the indices.
 */
#include "gfx/UiPictures.h"

#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/ScreenPrimitives.h"
#include "platform/os/WorkPool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

const TexturedQuad QuadTemplate = {{
    {0.0f, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
    {64.0f, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
    {0.0f, 64.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
    {64.0f, 64.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
}};

std::array<UiPictureEntry, kUiPictureCount> UiPictureTable{};
std::array<FacePictureEntry, kFacePictureCount> FacePictureTable{};

namespace {

// The private half of the table entry with the same index; the size stays in the public table,
// where width 0 means a load may be due.
struct PictureSlot {
    gpu::TexturePtr texture;
    TexturedQuad quad = QuadTemplate;
    bool tried = false; // a load failed since the last reset
};

// Built on first use and never resized, so references and pointers to slots stay valid while the
// program runs.
std::array<PictureSlot, kUiPictureCount>& UiSlots() {
    static std::array<PictureSlot, kUiPictureCount> slots;
    return slots;
}
std::array<PictureSlot, kFacePictureCount>& FaceSlots() {
    static std::array<PictureSlot, kFacePictureCount> slots;
    return slots;
}

// The format takes the stem and then the number: "%s%02d" with sign and 1 gives sign01. Both ends
// are included, and a result over 47 characters would be cut.
void AddNumbered(std::vector<std::string>& names, const char* stem, int first, int last, const char* format) {
    for (int i = first; i <= last; ++i) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, format, stem, i);
        names.emplace_back(buffer);
    }
}
// Both ends are included: menu02 with 'a' to 'k' adds eleven names. The suffix follows the letter,
// as in menu02a2.
void AddLettered(
    std::vector<std::string>& names, const std::string& stem, char first, char last, const std::string& suffix = "") {
    for (char c = first; c <= last; ++c) names.push_back(stem + c + suffix);
}

// Returns 180 names for indices 0 to 179, so that the drops begin at kFirstDropPicture. A name
// added or removed here shifts the pictures behind it away from the header's constants.
std::vector<std::string> MenuNames() {
    std::vector<std::string> n = {"menu00", "menu01"};
    AddLettered(n, "menu02", 'a', 'k');
    AddLettered(n, "menu02", 'a', 'k', "2");
    for (const char* s : {"menu04a", "menu04b", "am", "pm"}) n.emplace_back(s);
    // Six stems with three letters each fill 28 to 45, sci01a to sci06c.
    for (int i = 1; i <= 6; ++i) AddLettered(n, "sci0" + std::to_string(i), 'a', 'c');
    AddNumbered(n, "sign", 1, 3, "%s%02d");
    AddNumbered(n, "tiicon", 1, 2, "%s%02d");
    for (const char* s : {"gra04a", "t_box00"}) n.emplace_back(s);
    AddNumbered(n, "num", 0, 9, "%s%d");
    for (const char* s : {"close01", "help01", "skip", "turn", "sort"}) n.emplace_back(s);
    AddNumbered(n, "sw_mp", 1, 3, "%s%02d");
    AddNumbered(n, "gricon", 1, 2, "%s%02d");
    for (const char* s : {"compus", "compus02"}) n.emplace_back(s);
    AddNumbered(n, "weather", 1, 5, "%s%02d");
    n.emplace_back("vw02");
    AddNumbered(n, "cam_con", 1, 5, "%s%02d");
    AddNumbered(n, "check", 0, 2, "%s%02d");
    AddLettered(n, "switch00", 'a', 'e');
    for (const char* s : {"st_plus", "st_minus", "st_size", "arrow"}) n.emplace_back(s);
    AddLettered(n, "secr01", 'a', 'c');
    AddNumbered(n, "corner", 0, 11, "%s%02d");
    // The second corner set begins with plain corner00 again, so 113 names the same file as 101
    // but has a slot of its own; corner01b follows at 114.
    n.emplace_back("corner00");
    for (int i = 1; i <= 11; ++i) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "corner%02db", i);
        n.emplace_back(buffer);
    }
    // The letter is the outer loop, so win00a to win11a take 125 to 136, the b pictures 137 to 148
    // and the c pictures 149 to 160.
    for (char part : {'a', 'b', 'c'})
        for (int i = 0; i <= 11; ++i) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "win%02d%c", i, part);
            n.emplace_back(buffer);
        }
    for (const char* s : {"win01d", "win01e", "win01f", "win01i", "win01g", "win01h", "win01k", "menu06", "win51a",
             "win50a", "win52a", "win50b", "win52b", "win53a", "sw_ply", "sw_stp", "sw_stp2", "sw_snd", "help01b"})
        n.emplace_back(s);
    return n;
}

// Returns 44 names, which follow the drops at 186 and end the table at 229.
std::vector<std::string> OpeningNames() {
    std::vector<std::string> n;
    AddNumbered(n, "logo_b", 1, 3, "%s%02d");
    for (const char* s : {"title_logo_a", "title_logo_b"}) n.emplace_back(s);
    AddNumbered(n, "title_logo_c", 1, 7, "%s%d");
    for (const char* s : {"logo_a02", "logo_a03", "cloud01", "cloud02", "Congratulations"}) n.emplace_back(s);
    for (int v : {1000, 2000, 5000, 10000}) n.push_back("EVENT_FUND_" + std::to_string(v));
    for (int v : {500, 1000, 2000, 3000, 4000, 5000, 10000}) n.push_back("EVENT_RAIL_" + std::to_string(v));
    for (int v : {10, 20, 50, 100}) n.push_back("EVENT_CITY_" + std::to_string(v));
    for (const char* s : {"EVENT_SHINKANSEN", "EVENT_LINEAR"}) n.emplace_back(s);
    // These ten names land on 220 to 229, the range from kFirstStaffPicture to kLastStaffPicture;
    // a name put in before them would push them out of it.
    for (int i = 1; i <= 5; ++i) AddLettered(n, "staff0" + std::to_string(i), 'a', 'b');
    return n;
}

// The menu pictures that lie in the two works' folders.
bool InLocoWorks(int i) { return i == 10 || i == 11 || i == 21 || i == 22; }
// Indices 12 and 23 are menu02k and menu02k2; the test above picks menu02i, menu02j and their
// forms ending in 2. Both tests go by position, so a shift in MenuNames would send other files to
// these folders.
bool InScheduleWorks(int i) { return i == 12 || i == 23; }

const std::array<std::string, kUiPictureCount>& UiPaths() {
    static const std::array<std::string, kUiPictureCount> paths = [] {
        std::array<std::string, kUiPictureCount> p;
        const std::vector<std::string> menu = MenuNames();
        const std::vector<std::string> opening = OpeningNames();
        // The index runs on through all three groups: 180 menu names, 6 drops and 44 opening names
        // fill the 230 places exactly. One name more would write past the array, one fewer would
        // leave an empty path at the end.
        int i = 0;
        for (const std::string& name : menu) {
            const char* folder = InLocoWorks(i) ? "Works_Loco\\Graphics\\MENU\\"
                : InScheduleWorks(i)            ? "Works_Schedule\\Graphics\\MENU\\"
                                                : "Graphics\\MENU\\";
            p[size_t(i++)] = folder + name + ".tga";
        }
        for (const char* drop : {"snow1", "snow4", "snow8", "rain1", "rain4", "rain8"})
            p[size_t(i++)] = std::string("Graphics\\land\\") + drop + ".tga";
        for (const std::string& name : opening) p[size_t(i++)] = "Graphics\\opening\\" + name + ".tga";
        return p;
    }();
    return paths;
}

const std::array<std::string, kFacePictureCount>& FacePaths() {
    static const std::array<std::string, kFacePictureCount> paths = [] {
        std::array<std::string, kFacePictureCount> p;
        for (int face = 0; face < kFaceCount; ++face)
            for (int expression = 0; expression < kFaceExpressionCount; ++expression) {
                char letter = char('a' + expression);
                // Faces 02 to 05 have no fourth picture: they show the third.
                if (face >= 1 && face <= 4 && expression == 3) letter = 'c';
                char buffer[48];
                std::snprintf(buffer, sizeof buffer, "Graphics\\Secretary\\face%02d%c.tga", face + 1, letter);
                // Face 1 with expression 3 goes to index 7 and gets face02c.tga, the file that
                // index 6 has too; each index loads a texture of its own.
                p[size_t(expression + kFaceExpressionCount * face)] = buffer;
            }
        return p;
    }();
    return paths;
}

const std::string& EmptyPath() {
    static const std::string empty;
    return empty;
}

// Without a device the answer is A8R8G8B8. With widen16 set, A4R4G4B4 and A1R5G5B5 become A8R8G8B8
// and other formats pass unchanged; the interface pictures ask for this, the faces do not.
gpu::Format PictureFormat(bool widen16) {
    const CD3DDevice* d3d = SingletonTable.d3dDevice;
    gpu::Format f = d3d ? d3d->GetTextureFormat() : gpu::Format::A8R8G8B8;
    if (widen16 && (f == gpu::Format::A4R4G4B4 || f == gpu::Format::A1R5G5B5)) f = gpu::Format::A8R8G8B8;
    return f;
}

// Loads one texture; the size is the image's, 0 × 0 when it did not load.
void LoadPicture(
    const std::string& path, gpu::Format format, PictureSlot& slot, std::int32_t& width, std::int32_t& height) {
    gpu::TexturePtr texture;
    gpux::ImageInfo info;
    const gpu::Result result = LoadTexture(path, format, texture, &info, nullptr);
    if (gpu::Failed(result) || !texture) {
        ReportTextureNotLoaded("window contents", "window picture", path, result);
        // The width of 0 alone would ask for the load again at the next call, so the mark has to
        // go with it.
        slot.tried = true;
        width = height = 0;
        slot.texture = nullptr;
        return;
    }
    slot.texture = std::move(texture);
    width = std::int32_t(info.width);
    height = std::int32_t(info.height);
}

bool IsUiIndex(int i) { return i >= 0 && i < kUiPictureCount; }
bool IsFaceIndex(int i) { return i >= 0 && i < kFacePictureCount; }

// Writes for an index outside the table land here. The quad is shared by such callers and not
// reset between them.
TexturedQuad& ScratchQuad() {
    static TexturedQuad quad = QuadTemplate;
    return quad;
}
const gpu::TexturePtr& NoTexture() {
    static const gpu::TexturePtr none;
    return none;
}

} // namespace

const std::string& UiPicturePath(int index) { return IsUiIndex(index) ? UiPaths()[size_t(index)] : EmptyPath(); }
const std::string& FacePicturePath(int index) { return IsFaceIndex(index) ? FacePaths()[size_t(index)] : EmptyPath(); }

void LoadUiPicture(int index) {
    if (!IsUiIndex(index)) return;
    UiPictureEntry& e = UiPictureTable[size_t(index)];
    PictureSlot& slot = UiSlots()[size_t(index)];
    const std::string& path = UiPaths()[size_t(index)];
    if (e.width <= 0 && !slot.tried && !path.empty()) LoadPicture(path, PictureFormat(true), slot, e.width, e.height);
    // Reset even when the picture was loaded already, so positions and colours written earlier are
    // lost; place the quad after this call, not before.
    slot.quad = QuadTemplate;
}

void LoadStaffRollPictures() {
    for (int i = kFirstStaffPicture; i <= kLastStaffPicture; ++i) LoadUiPicture(i);
}

// Size, texture and failure mark go together, so the next load tries the file again. The quad
// keeps its last values until then.
void ReleaseUiPicture(int index) {
    if (!IsUiIndex(index)) return;
    UiPictureTable[size_t(index)] = UiPictureEntry{};
    UiSlots()[size_t(index)].texture = nullptr;
    UiSlots()[size_t(index)].tried = false;
}

void ReleaseStaffPictures() {
    for (int i = kFirstStaffPicture; i <= kLastStaffPicture; ++i) ReleaseUiPicture(i);
}

void LoadFacePicture(int index) {
    if (!IsFaceIndex(index)) return;
    FacePictureEntry& e = FacePictureTable[size_t(index)];
    // An entry out of use is left alone entirely: neither its texture nor its quad changes.
    if (e.inUse == 0) return;
    PictureSlot& slot = FaceSlots()[size_t(index)];
    if (e.width <= 0 && !slot.tried)
        LoadPicture(FacePaths()[size_t(index)], PictureFormat(false), slot, e.width, e.height);
    slot.quad = QuadTemplate;
}

void ReleaseAllPictures() {
    for (int i = 0; i < kUiPictureCount; ++i) ReleaseUiPicture(i);
    for (int i = 0; i < kFacePictureCount; ++i) {
        // Only the sizes are cleared; inUse keeps its value, so the same faces load again
        // afterwards.
        FacePictureTable[size_t(i)].width = FacePictureTable[size_t(i)].height = 0;
        FaceSlots()[size_t(i)].texture = nullptr;
        FaceSlots()[size_t(i)].tried = false;
    }
}

void ForgetPictureSizes() {
    for (int i = 0; i < kUiPictureCount; ++i) {
        // With width 0 and no failure mark, the next LoadUiPicture runs the load. Until then
        // UiPictureTexture still gives the old texture, which LoadPicture replaces, or drops when
        // the file fails.
        UiPictureTable[size_t(i)].width = UiPictureTable[size_t(i)].height = 0;
        UiSlots()[size_t(i)].tried = false;
    }
    for (int i = 0; i < kFacePictureCount; ++i) FaceSlots()[size_t(i)].tried = false;
}

namespace {

// One batch of pictures: each wanted slot's request, the loads on the pool,
// then every result in request order as LoadPicture takes it.
struct PictureLoad {
    // The four pointers lead into the static paths, slots and tables, which do not move, so
    // results can be written back once the pool's work is done.
    const std::string* path;
    PictureSlot* slot;
    std::int32_t* width;
    std::int32_t* height;
};

void LoadBatch(const std::vector<PictureLoad>& loads, gpu::Format format, os::WorkPool* pool) {
    const CD3DDevice* d3d = SingletonTable.d3dDevice;
    // The batch call belongs to the device, so a missing device leads to the single loads just as
    // a missing pool does.
    if (!d3d || !pool) {
        for (const PictureLoad& l : loads) LoadPicture(*l.path, format, *l.slot, *l.width, *l.height);
        return;
    }
    std::vector<TextureLoadRequest> requests;
    requests.reserve(loads.size());
    for (const PictureLoad& l : loads) requests.push_back({*l.path, format});
    std::vector<TextureLoadResult> results = d3d->LoadTextures(requests, *pool);
    // Result i belongs to load i. Should fewer results come back, the remaining entries keep width
    // 0 and no failure mark, so a later call tries them again.
    for (std::size_t i = 0; i < loads.size() && i < results.size(); ++i) {
        const PictureLoad& l = loads[i];
        TextureLoadResult& r = results[i];
        if (gpu::Failed(r.result) || !r.texture) {
            ReportTextureNotLoaded("window contents", "window picture", *l.path, r.result);
            l.slot->tried = true;
            l.slot->texture = nullptr;
            *l.width = *l.height = 0;
        } else {
            l.slot->texture = std::move(r.texture);
            *l.width = std::int32_t(r.info.width);
            *l.height = std::int32_t(r.info.height);
        }
        l.slot->quad = QuadTemplate;
    }
}

} // namespace

void LoadUiPictures(int first, int last, os::WorkPool* pool) {
    std::vector<PictureLoad> loads;
    // The range is cut to the table: -5 to 300 covers 0 to 229, and a first beyond last gives an
    // empty batch.
    for (int i = std::max(first, 0); i <= last && i < kUiPictureCount; ++i) {
        UiPictureEntry& e = UiPictureTable[size_t(i)];
        PictureSlot& slot = UiSlots()[size_t(i)];
        const std::string& path = UiPaths()[size_t(i)];
        slot.quad = QuadTemplate;
        if (e.width <= 0 && !slot.tried && !path.empty()) loads.push_back({&path, &slot, &e.width, &e.height});
    }
    LoadBatch(loads, PictureFormat(true), pool);
}

void LoadFacePictures(os::WorkPool* pool) {
    std::vector<PictureLoad> loads;
    for (int i = 0; i < kFacePictureCount; ++i) {
        FacePictureEntry& e = FacePictureTable[size_t(i)];
        if (e.inUse == 0) continue;
        PictureSlot& slot = FaceSlots()[size_t(i)];
        // The quad is reset for each face in use, loaded or not, as LoadFacePicture does.
        slot.quad = QuadTemplate;
        if (e.width <= 0 && !slot.tried) loads.push_back({&FacePaths()[size_t(i)], &slot, &e.width, &e.height});
    }
    LoadBatch(loads, PictureFormat(false), pool);
}

// The reference is to the slot's own pointer, so it shows later loads and releases; copy it to
// hold on to a texture.
const gpu::TexturePtr& UiPictureTexture(int index) {
    return IsUiIndex(index) ? UiSlots()[size_t(index)].texture : NoTexture();
}
TexturedQuad& UiPictureQuad(int index) { return IsUiIndex(index) ? UiSlots()[size_t(index)].quad : ScratchQuad(); }
const gpu::TexturePtr& FacePictureTexture(int index) {
    return IsFaceIndex(index) ? FaceSlots()[size_t(index)].texture : NoTexture();
}
TexturedQuad& FacePictureQuad(int index) {
    return IsFaceIndex(index) ? FaceSlots()[size_t(index)].quad : ScratchQuad();
}

// Writes positions and colour only; texture coordinates and the remaining vertex fields stay as
// they were, normally from QuadTemplate. Entry i of xs and ys together gives corner i, so index 1
// is (x1, y0), the top right.
void PlaceQuad(TexturedQuad& quad, float x0, float y0, float x1, float y1, std::uint32_t colour) {
    const float xs[4] = {x0, x1, x0, x1};
    const float ys[4] = {y0, y0, y1, y1};
    for (size_t i = 0; i < 4; ++i) {
        quad[i].x = xs[i];
        quad[i].y = ys[i];
        quad[i].colour = colour;
    }
}

// With y growing downwards a positive angle turns clockwise on the screen: (10, 0) about (0, 0) by
// a quarter turn gives (0, 10), below the centre. The inputs are copies, so the outputs may be the
// same variables as the point.
void RotatePointAbout(float& outX, float& outY, float cx, float cy, float angle, float px, float py) {
    const float c = std::cos(angle), s = std::sin(angle);
    outX = cx + (px - cx) * c - (py - cy) * s;
    outY = cy + (px - cx) * s + (py - cy) * c;
}

void DrawPictureQuad(const TexturedQuad& quad, const gpu::TexturePtr& texture) {
    gpu::Device* device = gfx_detail::ScreenDevice();
    // A picture that did not load shows nothing rather than a white square.
    if (!device || !texture) return;
    SetTexturedScreenStates(*device, texture);
    // Four vertices in strip order make two triangles that share the edge from top right to bottom
    // left.
    gfx_detail::SubmitDraw(
        *device, gpu::PrimitiveType::TriangleStrip, 2, quad.data(), 4, sizeof(ScreenVertex), nullptr, 0);
    (void)device->SetRenderState(gpu::kRsAlphaBlendEnable, 0);
}

void DrawUiPictureTurned(
    int index, int alpha, float x, float y, float width, float height, std::uint32_t colour, float scale, float angle) {
    if (!IsUiIndex(index)) return;
    // Has to come before the size is read and before PlaceQuad, because it fills in the size and
    // resets the quad. After a failed load the size is 0 and the texture null, so DrawPictureQuad
    // draws nothing.
    LoadUiPicture(index);
    const float pw = float(UiPictureTable[size_t(index)].width), ph = float(UiPictureTable[size_t(index)].height);
    // The centre comes from the caller's box, not from the picture: x 100, width 32 and scale 2
    // give 132, while a picture 64 pixels wide spans 100 to 228. It turns about its own middle
    // only when the box has its size.
    const float cx = x + width * scale / 2.0f, cy = y + height * scale / 2.0f;
    TexturedQuad& quad = UiPictureQuad(index);
    // The alpha moves into the top byte and replaces the colour's own: alpha 128 with colour
    // 0xFFFF8040 gives 0x80FF8040. It should lie in 0 to 255, since 256 would wrap round to 0.
    PlaceQuad(quad, x, y, x + pw * scale, y + ph * scale, (std::uint32_t(alpha) * 0x1000000u) | (colour & 0xFFFFFFu));
    for (ScreenVertex& v : quad) {
        float rx = 0.0f, ry = 0.0f;
        RotatePointAbout(rx, ry, cx, cy, angle, v.x, v.y);
        // Taken off after the turn; before it, the offset would turn with the picture and no
        // longer point up and left.
        v.x = rx - kHalfPixel;
        v.y = ry - kHalfPixel;
    }
    DrawPictureQuad(quad, UiPictureTexture(index));
}
