#pragma once
#include "engine/ui/widget.h"
