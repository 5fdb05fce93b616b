# Files compiled on their own in the unity builds: each declares a file-local
# name (in an anonymous namespace or static) that another file of its folder
# also declares, so the two cannot share a translation unit. A file leaves
# this list once its local names are distinct from its neighbours'.
set(KV_UNITY_ALONE
  src/app/MainFrame.cpp
  src/gfx/FontSet.cpp
  src/mapview/MapViewFrame.cpp
  src/mapview/TileRenderer.cpp
  src/platform/gpux/ImageFile.cpp
  src/platform/gpux/Mesh.cpp
  src/platform/os/ProfileFile.cpp
  src/platform/shell/FileDialog.cpp
  src/platform/shell/MessageBox.cpp
  src/save/SaveSectionTable.cpp
  src/sim/CompanyAccounts.cpp
  src/sim/DevelopmentBuilders.cpp
  src/sim/DevelopmentRuleTables.cpp
  src/sim/RoadGrowth.cpp
  src/sim/StationDevelopment.cpp
  src/text/TextTables.cpp
  src/transport/ShipManager.cpp
  src/transport/ShipVoyages.cpp
  src/transport/TrainStations.cpp
  src/transport/TrainTrack.cpp
  src/world/BuildTool.cpp
  src/world/CellRules.cpp
  src/world/ConstructionMap.cpp
  src/world/Placing.cpp
  src/world/StationTool.cpp
  src/world/TrackLaying.cpp
  tests/app/SystemInfoGoldenTest.cpp
  tests/gfx/ModelSpriteTest.cpp
  tests/gfx/MoviePlayerTest.cpp
  tests/mapview/MapViewObjectsGoldenTest.cpp
  tests/platform/gpux/TextureLoaderTest.cpp
  tests/platform/gpux/XFileTest.cpp
  tests/sim/StationDevelopmentTest.cpp
  tests/sound/StreamSoundVoiceTest.cpp
  tests/sound/WaveSourceTest.cpp
  tests/tools/kvdata/WindowLayerDataTest.cpp
  tests/world/StationToolTest.cpp
  tools/kvdata/LoadingImages.cpp
  tools/kvdata/main.cpp
)
