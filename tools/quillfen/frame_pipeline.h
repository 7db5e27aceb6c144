#pragma once

// Frames handed from the drawing thread to a thread that encodes them (ffmpeg's pipe, PNG
// files), through a bounded queue: encoding runs beside drawing, and drawing waits only when the
// encoder is a whole queue behind. Frame buffers are reused.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace qf::cli {

class FramePipeline {
public:
    using Consume = std::function<void(int64_t index, std::span<const uint8_t> frame)>;

    // capacity: frames that may wait or be encoded at once (memory: capacity x frameBytes).
    FramePipeline(size_t frameBytes, size_t capacity, Consume consume);
    // Stops the encoding thread after the frame it is on; queued frames are dropped.
    ~FramePipeline();
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;

    // A buffer of frameBytes to fill; waits while every buffer is queued. Rethrows the
    // encoder's error.
    std::vector<uint8_t> take();
    // Queues a filled buffer from take(). Rethrows the encoder's error.
    void push(int64_t index, std::vector<uint8_t> frame);
    // Waits until every queued frame is encoded. Rethrows the encoder's error.
    void drain();

private:
    void run();
    void rethrowFailure();  // with lock_ held

    size_t frameBytes_, capacity_, allocated_ = 0;
    Consume consume_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::pair<int64_t, std::vector<uint8_t>>> queue_;
    std::vector<std::vector<uint8_t>> free_;
    bool busy_ = false, stop_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace qf::cli
