#pragma once
// The process-wide random generator: values 0..32767, one sequence for the
// whole program, seeded at start-up (tests seed it themselves).
#include <cstdint>

void SeedRandom(uint32_t seed);
int GameRandom();
