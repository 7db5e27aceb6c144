#pragma once

#include "core/stream_writer.h"

namespace qf::testing {
using qf::KeySpec;
using qf::StreamWriter;
}  // namespace qf::testing
