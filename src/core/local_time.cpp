/*
 * Ties a scalar's registration as a time listener to its own lifetime, provided it has a context.
 */
#include "core/local_time.h"

#include "core/demo_context.h"

namespace qf {

LocalTime::~LocalTime() {
    if (context()) context()->removeTimeListener(this);
}

void LocalTime::load(LoadContext&) {
    if (context()) context()->addTimeListener(this);
}

void LocalTime::listenTo(DemoContext& context) {
    attachContext(&context);
    context.addTimeListener(this);
}

}  // namespace qf
