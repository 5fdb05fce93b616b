# Files compiled on their own in the unity builds, each with the reason it
# cannot share a translation unit with its neighbours. A file-local name (in
# an anonymous namespace or static) that another file of the folder also
# declares is no reason for long: give one of them a distinct name, or give
# the helper one home in a header, and the file leaves this list.
set(KV_UNITY_ALONE
  # The tests' groups put these beside a file with a file-local name
  # of their own:
  tests/platform/gpu/RasterBandsTest.cpp            # kW, as GpuRasterTest.cpp
  tests/platform/gpu/RasterRectangleTest.cpp        # struct Quad, where GpuRasterTest.cpp uses the function Quad()
  tests/save/SaveSectionsTest.cpp                   # U32(), as SaveInfoTest.cpp
  tests/save/SectionDeflateTest.cpp                 # Deflated(), as SaveLoadTest.cpp
  tests/tools/kvdata/WindowLayerDataTest.cpp        # InstallTree(), as PaletteImagesTest.cpp
  tests/ui/contents/StructurePaletteTest.cpp        # kX and kY, as StationToolWindowTest.cpp
  tests/world/MapEdgeLinksTest.cpp                  # kGround and Saved(), as ConstructionSitesTest.cpp
  # The painters' groups put these beside a file with a file-local name of
  # its own:
  src/ui/contents/FileList.cpp                      # kFirstFrameControl, as CompanyWindow.cpp
)
