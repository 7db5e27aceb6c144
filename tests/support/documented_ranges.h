#pragma once

// Checks that the class reference's ranges for counts and sizes are the caps the classes apply.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/operator_schema.h"

namespace qf::testing {

inline std::string upTo(int64_t low, int64_t cap) {
    return std::to_string(low) + "-" + std::to_string(cap);
}

struct DocumentedRange {
    int32_t typeId;
    std::string_view field;
    std::string range;  // as the reference writes it: upTo(low, cap)
};

inline void expectDocumentedRanges(std::initializer_list<DocumentedRange> cases) {
    for (const DocumentedRange& c : cases) {
        const ClassSchema& schema = *findClass(c.typeId);
        const auto field = std::find_if(schema.fields.begin(), schema.fields.end(),
                                        [&](const FieldSchema& f) { return f.name == c.field; });
        ASSERT_NE(field, schema.fields.end()) << schema.name << "." << c.field;
        EXPECT_EQ(field->doc.range, c.range) << schema.name << "." << c.field;
    }
}

}  // namespace qf::testing
