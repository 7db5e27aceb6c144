#pragma once

namespace qf {

// Registers the bitmap classes with the operator factory (core/operator_factory.h).
void registerBitmapFamily();

}  // namespace qf
