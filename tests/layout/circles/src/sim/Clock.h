#pragma once
#include "world/Land.h"
