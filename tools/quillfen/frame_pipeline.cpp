/*
 * Circulates frame buffers between the calling thread and one worker: take() hands out a buffer,
 * push() queues it once filled, and run() passes it to consume_ and puts it on the free list. One
 * mutex guards the shared state, and one condition variable announces every change, so each wait
 * rechecks its own condition. An exception from consume_ ends the worker and stays in failure_ for
 * later calls to rethrow.
 */
#include "frame_pipeline.h"

namespace qf::cli {

// A capacity of 0 becomes 1, as take() could otherwise never allocate. The thread is the last
// member, so the others exist before run() uses them.
FramePipeline::FramePipeline(size_t frameBytes, size_t capacity, Consume consume)
    : frameBytes_(frameBytes),
      capacity_(capacity < 1 ? 1 : capacity),
      consume_(std::move(consume)),
      thread_([this] { run(); }) {}

FramePipeline::~FramePipeline() {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void FramePipeline::rethrowFailure() {
    if (failure_) std::rethrow_exception(failure_);
}

std::vector<uint8_t> FramePipeline::take() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] { return failure_ || !free_.empty() || allocated_ < capacity_; });
    rethrowFailure();
    if (!free_.empty()) {
        std::vector<uint8_t> buffer = std::move(free_.back());
        free_.pop_back();
        return buffer;
    }
    // Counted under the lock, allocated outside it. With capacity 3, a fourth take() waits until
    // run() frees a buffer.
    ++allocated_;
    hold.unlock();
    return std::vector<uint8_t>(frameBytes_);
}

void FramePipeline::push(int64_t index, std::vector<uint8_t> frame) {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        rethrowFailure();
        queue_.emplace_back(index, std::move(frame));
    }
    changed_.notify_all();
}

void FramePipeline::drain() {
    std::unique_lock<std::mutex> hold(lock_);
    // An empty queue is not enough, since the frame being encoded has already left it.
    changed_.wait(hold, [&] { return failure_ || (queue_.empty() && !busy_); });
    rethrowFailure();
}

void FramePipeline::run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        changed_.wait(hold, [&] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        auto [index, frame] = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // Unlocked while encoding, so the drawing thread can take and push meanwhile.
        hold.unlock();
        std::exception_ptr failure;
        try {
            consume_(index, frame);
        } catch (...) {
            failure = std::current_exception();
        }
        hold.lock();
        busy_ = false;
        free_.push_back(std::move(frame));
        if (failure) {
            failure_ = failure;
            changed_.notify_all();
            return;
        }
        changed_.notify_all();
    }
}

}  // namespace qf::cli
