#pragma once

// Splits the rows of an image computation across threads. Every row is computed exactly as a
// single thread would compute it, so results do not depend on the thread count.

#include <cstdint>
#include <functional>

namespace qf {

// Threads used by bitmap computations: the hardware's core count (at most 8) unless set.
int32_t bitmapThreadCount();
// 1 computes everything on the calling thread; 0 or less restores the default.
void setBitmapThreadCount(int32_t n);
// The same for computations the calling thread starts, over the process's setting; 0 or less
// goes back to that.
void setBitmapThreadCountForThisThread(int32_t n);

// Calls rows(begin, end) for consecutive row ranges that cover 0..rowCount, each range on one
// thread, and returns when all are done. Small jobs (fewer than about 16k pixels, given
// pixelsPerRow) run on the calling thread. Chunk k always covers rows before chunk k + 1.
void parallelRows(int32_t rowCount, int32_t pixelsPerRow,
                  const std::function<void(int32_t begin, int32_t end)>& rows);

// As parallelRows, also passing the chunk index (0..chunkCount(...) - 1) for per-chunk state.
int32_t chunkCount(int32_t rowCount, int32_t pixelsPerRow);
void parallelChunks(int32_t rowCount, int32_t pixelsPerRow,
                    const std::function<void(int32_t chunk, int32_t begin, int32_t end)>& rows);

}  // namespace qf
