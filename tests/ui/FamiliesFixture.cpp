// The test program holds the set its tests without a window layer share,
// whether or not any of its files looks into a family itself.
#include "ui/FamiliesFixture.h"
