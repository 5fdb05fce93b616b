#pragma once
// Whether the raster threads fill the pixels of what they are handed.
//
// A test that steps the game's frames only for what the game does, and
// never looks at a picture, may turn the filling off: every draw and clear
// is still taken by the device, recorded and handed to the raster threads
// in bands, which take each primitive in turn and hand the band back as
// before; only the primitive's pixels (its spans, texel fetches, blends,
// the words of a clear) are passed over, so the surfaces keep what they
// held. On by default; the program never turns it off. One switch for the
// process, read as each draw and clear is recorded: what was recorded while
// it was on is filled when it is rasterized.
namespace gpu {

void SetPixelsFilled(bool filled);
bool PixelsFilled();

} // namespace gpu
