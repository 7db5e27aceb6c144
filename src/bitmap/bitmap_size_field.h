#pragma once

// Reading the raw width and height some bitmap classes store before their parameters.

#include "base/vector.h"
#include "core/stream_reader.h"

namespace qf::bitmap {

// Reads int32 width and int32 height; a side outside 0..kMaxBitmapSide stops the load with
// the offset of the width field.
Vec2i readBitmapSize(LoadContext& in, const char* className);

}  // namespace qf::bitmap
