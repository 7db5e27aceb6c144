#include "playback/frame_pacer.h"

#include <algorithm>
#include <thread>

#include "platform/gl_api.h"

namespace qf {

namespace {

// A frame the driver has not drawn in this long is not waited for any longer: the pace goes on.
constexpr GLuint64 kFenceTimeoutNs = 1'000'000'000;

GLsync asSync(void* fence) {
    return static_cast<GLsync>(fence);
}

}  // namespace

FramePacer::FramePacer(double refreshHz)
    : period_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(1.0 / std::max(refreshHz, 1.0)))),
      last_(Clock::now()) {}

FramePacer::~FramePacer() {
    if (previous_ && gl.DeleteSync) gl.DeleteSync(asSync(previous_));
}

void FramePacer::framePresented() {
    if (gl.FenceSync && gl.ClientWaitSync && gl.DeleteSync) {
        // The frame before is waited for, not this one: the driver draws this one while the
        // next is prepared.
        GLsync fence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        if (previous_) {
            gl.ClientWaitSync(asSync(previous_), GL_SYNC_FLUSH_COMMANDS_BIT, kFenceTimeoutNs);
            gl.DeleteSync(asSync(previous_));
        }
        previous_ = fence;
    } else {
        gl.Finish();
    }
    std::this_thread::sleep_until(last_ + period_);
    last_ = Clock::now();
}

}  // namespace qf
