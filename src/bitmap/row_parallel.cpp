/*
 * Cuts a row count into contiguous chunks and runs them on short-lived threads, with the caller
 * taking the first chunk and then joining the rest. The number of chunks is the smallest of the
 * thread setting, the amount of work and the row count.
 */
#include "bitmap/row_parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace qf {

namespace {

constexpr int64_t kMinPixelsPerThread = 16384;
constexpr int32_t kMaxThreads = 8;

std::atomic<int32_t> threadSetting{0};
// Per thread, so the workers started below do not inherit the caller's override.
thread_local int32_t threadOverride = 0;

int32_t defaultThreads() {
    // hardware_concurrency() may return 0 when the count is unknown; the clamp makes that 1.
    const auto cores = static_cast<int32_t>(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, kMaxThreads);
}

}  // namespace

int32_t bitmapThreadCount() {
    if (threadOverride > 0) return threadOverride;
    const int32_t set = threadSetting.load();
    return set > 0 ? set : defaultThreads();
}

void setBitmapThreadCount(int32_t n) {
    threadSetting.store(n > 0 ? std::min(n, kMaxThreads) : 0);
}

void setBitmapThreadCountForThisThread(int32_t n) {
    threadOverride = n > 0 ? std::min(n, kMaxThreads) : 0;
}

int32_t chunkCount(int32_t rowCount, int32_t pixelsPerRow) {
    if (rowCount <= 1) return 1;
    const int64_t pixels = int64_t(rowCount) * std::max(pixelsPerRow, 1);
    // 100 rows of 1000 pixels are 100000 / 16384 = 6 chunks at most.
    const auto byWork = static_cast<int32_t>(std::max<int64_t>(1, pixels / kMinPixelsPerThread));
    return std::clamp(std::min(bitmapThreadCount(), byWork), 1, rowCount);
}

void parallelChunks(int32_t rowCount, int32_t pixelsPerRow,
                    const std::function<void(int32_t chunk, int32_t begin, int32_t end)>& rows) {
    if (rowCount <= 0) return;
    const int32_t chunks = chunkCount(rowCount, pixelsPerRow);
    // Each chunk ends where the next begins, so no row is lost or done twice: 10 rows in 3 chunks
    // split at 0, 3, 6 and 10.
    auto bounds = [&](int32_t k) { return static_cast<int32_t>(int64_t(rowCount) * k / chunks); };
    if (chunks == 1) {
        rows(0, 0, rowCount);
        return;
    }
    std::vector<std::thread> workers;
    workers.reserve(static_cast<size_t>(chunks - 1));
    for (int32_t k = 1; k < chunks; ++k) {
        workers.emplace_back(
            [&rows, k, begin = bounds(k), end = bounds(k + 1)] { rows(k, begin, end); });
    }
    rows(0, 0, bounds(1));
    for (std::thread& t : workers) t.join();
}

void parallelRows(int32_t rowCount, int32_t pixelsPerRow,
                  const std::function<void(int32_t begin, int32_t end)>& rows) {
    parallelChunks(rowCount, pixelsPerRow,
                   [&rows](int32_t, int32_t begin, int32_t end) { rows(begin, end); });
}

}  // namespace qf
