#pragma once
#include "engine/render/device.h"  // the wrong way
