#pragma once

#include "core/stream_writer.h"

namespace qf::testing {
using qf::KeyRecord;
using qf::StreamWriter;
}  // namespace qf::testing
