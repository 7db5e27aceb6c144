#pragma once

#include "core/operator.h"
#include "core/operator_schema.h"

namespace qf {

// Stands in for a class whose family is not built yet: it holds real parameters (so links,
// curves and invalidation behave) and reads its raw fields by the schema. It computes nothing.
class PlaceholderOperator : public Operator {
public:
    explicit PlaceholderOperator(const ClassSchema& schema);
    int32_t getType() const override { return schema_.typeId; }
    void process() override { clearDirty(); }
    void load(LoadContext& in) override;

    const ClassSchema& schema() const { return schema_; }

private:
    const ClassSchema& schema_;
};

// A new parameter operator of the given kind.
Operator* newParameter(ParamKind kind);

}  // namespace qf
