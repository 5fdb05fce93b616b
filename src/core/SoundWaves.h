#pragma once
// Every wave the game names, by its wave id in the sound list (the ids the
// players take, sound/SoundDefinition.h). The windows, the weather, the
// ambient objects, the month's music and the sound players all name their
// waves here; core holds the list so that the simulation, which stands below
// the sound floor, names the same waves without reaching up. A run of waves
// (a train kind's classes, the keyed sounds' variants) is named by its first
// wave; its players count on from it.
#include <cstdint>

enum SoundWave : std::int32_t {
    WaveNone = 0,
    WaveNotice = 3,
    WaveRemove = 7,
    WaveBuild = 8,
    // The city's two loops and its one-shots.
    WaveCityTraffic = 11,
    WaveCityCrowd = 12,
    WaveCityOneShot1 = 13,
    WaveCityOneShot2 = 14,
    WaveCityOneShot3 = 15,
    WaveCityOneShot4 = 16,
    WaveCityOneShot5 = 17,
    WaveCityOneShot6 = 18,
    WaveCityOneShot7 = 19,
    WaveCityOneShot8 = 20,
    WaveCityOneShot9 = 21,
    WaveSchool = 22,
    WaveSchoolOther = 23,
    WaveCityOneShot10 = 24,
    // The trains: 25 to 80 the kinds' runs, 83 to 138 their quieter variants.
    WaveFirstTrain = 25,
    WaveTrackLoop = 70,
    WaveFirstTrackDepth = 71,
    WaveFirstTrainLoop = 75,
    WaveKeyedKind0 = 78,
    WaveKeyedKind1 = 79,
    WaveKeyedKind2 = 80,
    WaveLastTrain = 80,
    WaveKeyedKind4 = 81,
    WaveKeyedKind3 = 82,
    WaveTrackLoopFast = 128,
    WaveFirstTrainLoopFast = 133,
    // The ambience.
    WaveRain = 142,
    WaveContainerShip = 143,
    WaveWeatherEventStart = 144,
    WaveWeatherEventEnd = 145,
    WaveWhale = 146,
    WaveWhaleSecond = 147,
    WaveJet = 148,
    WaveAirship = 149,
    WaveHelicopter = 150,
    WaveEvening = 151,
    WaveGull = 152,
    WaveUfo = 153,
    WaveSanta = 154,
    WaveFireworks = 155,
    WaveTitleShip = 156,
    WaveShipHorn = 157,
    WaveMenu = 158,
    // The program's music.
    WaveTitleMusic = 159,
    WaveBigFanfare = 161,
    WaveMusicMarch = 162,
    WaveMusicSeptember = 163,
    WaveMusicMay = 164,
    WaveMusicApril = 165,
    WaveMusicNovember = 166,
    WaveMusicOctober = 167,
    WaveMusicJuly = 168,
    WaveMusicJanuary = 169,
    WaveMusicJune = 170,
    WaveSantaMusic = 171,
    WaveFanfare = 172,
    // The kits' opening tunes and music.
    WaveKitOpening1 = 173,
    WaveKitOpening2 = 175,
    WaveKitOpening3 = 177,
    WaveMusicFebruary = 179,
    WaveMusicAugust = 180,
};
