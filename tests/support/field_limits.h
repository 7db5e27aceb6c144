/*
 * Looks up each listed class and field in the schema and compares its documented minimum and
 * maximum with the numbers a test passes in.
 */
#pragma once

// Checks that the schema's limits of counts and sizes are the caps the classes apply.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "core/operator_schema.h"

namespace qf::testing {

struct FieldLimits {
    int32_t typeId;
    std::string_view field;
    double min, max;
};

inline void expectFieldLimits(std::initializer_list<FieldLimits> cases) {
    for (const FieldLimits& c : cases) {
        const ClassSchema& schema = *findClass(c.typeId);
        const auto field = std::find_if(schema.fields.begin(), schema.fields.end(),
                                        [&](const FieldSchema& f) { return f.name == c.field; });
        // ASSERT_NE returns from this function, so a misspelt field also skips the cases after it,
        // while a wrong limit below lets them run.
        ASSERT_NE(field, schema.fields.end()) << schema.name << "." << c.field;
        EXPECT_EQ(field->doc.min, c.min) << schema.name << "." << c.field;
        EXPECT_EQ(field->doc.max, c.max) << schema.name << "." << c.field;
    }
}

}  // namespace qf::testing
