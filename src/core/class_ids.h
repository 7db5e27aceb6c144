#pragma once

// Type ids and families of the graph node classes, made from core/class_list.h.

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace qf {

enum class Family : uint8_t { Scalar, Array, Bitmap, Mesh, Scene, Render, Spline };

// The stream's type id of each class, named after the class: type_id::Blur is 26.
namespace type_id {
#define QF_CLASS(id, Name, InFamily) inline constexpr int32_t Name = id;
#include "core/class_list.h"
}  // namespace type_id

namespace detail {
inline constexpr int32_t kClassIds[] = {
#define QF_CLASS(id, Name, InFamily) id,
#include "core/class_list.h"
};
inline constexpr Family kClassFamilies[] = {
#define QF_CLASS(id, Name, InFamily) Family::InFamily,
#include "core/class_list.h"
};
}  // namespace detail

constexpr int32_t kFirstTypeId = detail::kClassIds[0];
constexpr int32_t kLastTypeId = detail::kClassIds[std::size(detail::kClassIds) - 1];
constexpr size_t kClassCount = std::size(detail::kClassIds);

constexpr bool classIdsConsecutive() {
    for (size_t i = 0; i < kClassCount; ++i) {
        if (detail::kClassIds[i] != kFirstTypeId + static_cast<int32_t>(i)) return false;
    }
    return true;
}
static_assert(classIdsConsecutive(), "the class list is in type id order with no id missing");

// The family of a class's type id; typeId must be in kFirstTypeId..kLastTypeId.
constexpr Family familyOf(int32_t typeId) {
    return detail::kClassFamilies[typeId - kFirstTypeId];
}

// How many classes the family has.
constexpr size_t classCount(Family family) {
    size_t n = 0;
    for (Family f : detail::kClassFamilies) n += f == family;
    return n;
}

}  // namespace qf
