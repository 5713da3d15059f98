#pragma once
// The catalogue's cache writes go through the one StaticUtlis of the core folder.
#include "game/core/static_utlis.h"
