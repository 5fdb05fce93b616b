/*
 * Holds the one process-wide table and copies its object pointers into an array for checks. The
 * array is a snapshot: a slot filled or cleared later does not show in it.
 */
#include "core/SingletonTable.h"

SingletonTableRecord SingletonTable;

std::array<const void*, kSingletonSlotCount> SingletonSlots() {
    const SingletonTableRecord& t = SingletonTable;
    // Kept in slot order by hand. A pointer left out still compiles: those after it move down one
    // and the last element becomes null.
    return {t.gameState, t.d3dDevice, t.renderStateBlock, t.inputDevices, t.unused4, t.fontSet, t.gameSound,
        t.windowLayer, t.worldGrid, t.structureTable, t.tileRenderer, t.trainFleet, t.unreadWorldObject,
        t.trackShapeIndex, t.textEntrySet, t.backBufferCopy, t.screenPrinter, t.stillCapture, t.movieCapture,
        t.saveLoad, t.paletteSet, t.roadTraffic, t.shipManager, t.ambientObjects, t.meshCache, t.textureCache,
        t.paletteState, t.systemInfo, t.trainModelSet, t.vehicleCatalog, t.craneModel, t.fireworks, t.pointsSchedule,
        t.stationList, t.stationTimetable, t.footprintLayer, t.constructionMap, t.mapEdgeLinks, t.land, t.mapView,
        t.stationDevelopment};
}
