#pragma once

// The one place the renderer's sources get their GL ES 3.0 declarations from.

#include <GLES3/gl3.h>
