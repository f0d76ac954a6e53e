// The unblended fill of a software image, through the renderer's box loop for pixels of 2
// and 4 bytes.
#pragma once
#include <cstdint>

#include "runtime/image/memimg.h"
#include "runtime/image/rect.h"

namespace rt {

// Stores value in every pixel of the rectangle (null: the whole image), clipped to the image.
void FillMemImg(MEMIMG* image, const RECT* rect, uint32_t value);

}  // namespace rt
