#pragma once
// The window layer's pictures: the 230 interface pictures at the paths the
// game loads them from, each at the size of the controls that show it, and
// the 32 secretary faces; plain but recognisable TGA images with alpha.
#include "tools/kvdata/KvData.h"

#include <cstdint>
#include <vector>

namespace kvdata {

// The pixels (A8R8G8B8, top row first) of interface picture `index` at
// width × height, and of a face picture.
std::vector<std::uint32_t> WindowPicturePixels(int index, int width, int height);
std::vector<std::uint32_t> FacePicturePixels(int index, int width, int height);
// The size a picture is written at: that of the first control showing it,
// else the size of its family.
void WindowPictureSize(int index, int& width, int& height);

bool WriteWindowPictures(const Context& ctx);

} // namespace kvdata
