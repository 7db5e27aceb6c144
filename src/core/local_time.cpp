#include "core/local_time.h"

#include "core/demo_context.h"

namespace qf {

LocalTime::LocalTime() {
    DemoContext::instance().addTimeListener(this);
}

LocalTime::~LocalTime() {
    DemoContext::instance().removeTimeListener(this);
}

}  // namespace qf
