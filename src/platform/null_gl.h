#pragma once

// A null GL back end: while a NullGl lives, every entry point of the GL table is a call that
// does nothing and answers zero; the real table comes back when it goes. Benchmarks measure the
// CPU time a frame spends outside GL with it, and tests of traversal and state can run without
// a driver.

#include <type_traits>

#include "platform/gl_api.h"

namespace qf {

template <class F>
struct NoopGl;
template <class R, class... A>
struct NoopGl<R (*)(A...)> {
    static R call(A...) {
        if constexpr (!std::is_void_v<R>) return R{};
    }
};

class NullGl {
public:
    NullGl() : saved_(gl) {
#define QF_GL_NOOP(name, need) gl.name = &NoopGl<decltype(gl.name)>::call;
        QF_GL_ENTRY_POINTS(QF_GL_NOOP)
#undef QF_GL_NOOP
    }
    ~NullGl() {
        gl = saved_;
    }
    NullGl(const NullGl&) = delete;
    NullGl& operator=(const NullGl&) = delete;

private:
    GlApi saved_;
};

}  // namespace qf
