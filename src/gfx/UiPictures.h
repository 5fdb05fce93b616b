#pragma once
// The interface's two picture tables: the 230 pictures that the windows'
// controls show by index (window corners and edges, buttons, digits, icons,
// the drops, the title and banner pictures) and the 32 face pictures of the
// secretary; and the drawing of a picture's quad, plain or turned, which the
// windows and the weather's drops share. A picture is loaded from its .tga file on first use and kept
// until it is released; a file that does not load is not tried again until
// the caches are reset, so a missing picture costs one attempt, not one per
// frame. Beside each entry lie its texture and the quad it is drawn with.
//
// Main thread only.
#include "gfx/ScreenVertex.h"
#include "platform/gpu/Gpu.h"

#include <array>
#include <cstdint>
#include <string>

namespace os {
class WorkPool;
}

inline constexpr int kUiPictureCount = 230;
inline constexpr int kFacePictureCount = 32;
inline constexpr int kFaceExpressionCount = 4;
inline constexpr int kFaceCount = 8;
// The staff-roll pictures, loaded by their own drawer.
inline constexpr int kFirstStaffPicture = 220;
inline constexpr int kLastStaffPicture = 229;
// The drop pictures: snow in three sizes, then rain in three.
inline constexpr int kFirstDropPicture = 180;
inline constexpr int kLastDropPicture = 185;

// Four vertices in strip order: top-left, top-right, bottom-left,
// bottom-right.
using TexturedQuad = std::array<ScreenVertex, 4>;
// (0, 0) to (64, 64), white, texture coordinates 0 to 1; a picture's quad
// starts as this when it is loaded.
extern const TexturedQuad QuadTemplate;
// Screen quads are moved this far up and left, so that pixel centres sample
// the texels they cover.
inline constexpr float kHalfPixel = 0.5f;

struct UiPictureEntry {
    std::int32_t width = 0; // 0 until loaded, then the image's size
    std::int32_t height = 0;
};
struct FacePictureEntry {
    std::int32_t inUse = 1;
    std::int32_t width = 0;
    std::int32_t height = 0;
};
extern std::array<UiPictureEntry, kUiPictureCount> UiPictureTable;
extern std::array<FacePictureEntry, kFacePictureCount> FacePictureTable;

// The game path of a picture ("Graphics\MENU\menu00.tga" ...); empty for an
// index outside the table.
const std::string& UiPicturePath(int index);
// Face pictures by index = expression + 4 × face.
const std::string& FacePicturePath(int index);

// Loads the picture when it is not loaded (and was not tried since the last
// reset), then puts QuadTemplate into its quad. Indices outside the table
// do nothing.
void LoadUiPicture(int index);
void LoadStaffRollPictures();
void ReleaseUiPicture(int index);
void ReleaseStaffPictures();
void LoadFacePicture(int index);

// Releases every texture of both tables and zeroes their sizes; the next
// load tries every file again.
void ReleaseAllPictures();
// Every picture's size back to 0 and its failed load forgotten, so that the
// next load tries each file again; the textures stay until replaced.
void ForgetPictureSizes();
// Loads the UI pictures first to last that are not loaded yet, and the face
// pictures in use, with the files decoded on the pool's workers: the same
// textures, sizes and reports, in the same order, as loading them one by
// one with LoadUiPicture and LoadFacePicture. Without a pool they are
// loaded one by one on the calling thread.
void LoadUiPictures(int first, int last, os::WorkPool* pool);
void LoadFacePictures(os::WorkPool* pool);

// The texture and quad beside an entry (null and a scratch quad outside the
// table).
const gpu::TexturePtr& UiPictureTexture(int index);
TexturedQuad& UiPictureQuad(int index);
const gpu::TexturePtr& FacePictureTexture(int index);
TexturedQuad& FacePictureQuad(int index);

// Positions a quad at (x0, y0)-(x1, y1) in strip order with one colour.
void PlaceQuad(TexturedQuad& quad, float x0, float y0, float x1, float y1, std::uint32_t colour);
// (px, py) turned by the angle (radians) about (cx, cy).
void RotatePointAbout(float& outX, float& outY, float cx, float cy, float angle, float px, float py);
// A picture's quad with its positions and colours written, drawn with the
// texture (nothing without one).
void DrawPictureQuad(const TexturedQuad& quad, const gpu::TexturePtr& texture);
// Interface picture `index` (loaded first when it is not), drawn from (x, y)
// in its own size times the scale, turned by the angle (radians) about the
// centre of a width × height box at (x, y) scaled alike, with the colour's
// red, green and blue and the alpha, half a pixel up and left. Nothing for
// an index outside the table.
void DrawUiPictureTurned(
    int index, int alpha, float x, float y, float width, float height, std::uint32_t colour, float scale, float angle);
