# Files compiled on their own in the unity builds, each with the reason it
# cannot share a translation unit with its neighbours. A file-local name (in
# an anonymous namespace or static) that another file of the folder also
# declares is no reason for long: give one of them a distinct name, or give
# the helper one home in a header, and the file leaves this list.
set(KV_UNITY_ALONE
  # File-local names that another file of the folder also declares:
  tests/app/SystemInfoGoldenTest.cpp # kWidth
  tests/gfx/MoviePlayerTest.cpp # kSide
  tests/gfx/VideoTextureTest.cpp # kWidth, kHeight
  tests/mapview/MapViewObjectsGoldenTest.cpp # kWidth, kHeight
  tests/platform/gpu/RasterSetupTest.cpp # kTargetW, kTargetH, kFullClip, kOddClip
  tests/platform/gpu/RasterSimdTest.cpp # kTargetW, kTargetH, kFullClip, kOddClip, Corner, Shape
  tests/platform/gpux/TextureLoaderTest.cpp # the colours A, B, C, D
  tools/kvdata/LoadingImages.cpp # kTile
  tools/kvdata/VehicleSheets.cpp # kHalfLength, kHalfWidth
  tools/kvdata/main.cpp # kLanguages
)
