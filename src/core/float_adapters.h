#pragma once

// Adapters expose two or four scalar inputs as component operators that vector parameters link
// to, one component per input.

#include <array>

#include "core/float_operator.h"

namespace qf {

class FloatAdapterBase;

// One component of an adapter: reads the adapter's input at its index, without caching.
class FloatAdapter : public FloatOperator {
public:
    FloatAdapter(FloatAdapterBase* owner, int32_t index) : owner_(owner), index_(index) {}
    float getValue() override;
    int32_t index() const { return index_; }
    const Operator* readsInputsOf() const override;

private:
    FloatAdapterBase* owner_;
    int32_t index_;  // 0..3
};

class FloatAdapterBase : public Operator {
public:
    // Reads nothing; the components are wired by the vector parameters that link to them.
    void load(LoadContext&) override {}
    void link(const ItemTable&) override {}
    void process() override;
    // Forwards the wave to the components instead of this operator's own outputs.
    void invalidate() override;

    virtual int componentCount() const = 0;
    virtual FloatAdapter* component(int i) = 0;
};

template <int N, int32_t TypeId>
class FloatAdapterN : public FloatAdapterBase {
public:
    FloatAdapterN() : FloatAdapterN(std::make_integer_sequence<int32_t, N>{}) {}
    int32_t getType() const override { return TypeId; }
    int componentCount() const override { return N; }
    FloatAdapter* component(int i) override { return &components_[static_cast<size_t>(i)]; }
    std::span<Operator* const> invalidationTargets() const override { return targets_; }

private:
    template <int32_t... I>
    explicit FloatAdapterN(std::integer_sequence<int32_t, I...>)
        : components_{FloatAdapter(this, I)...}, targets_{&components_[I]...} {}

    std::array<FloatAdapter, N> components_;
    std::array<Operator*, N> targets_;
};

using Float2Adapter = FloatAdapterN<2, type_id::Float2Adapter>;
using Float4Adapter = FloatAdapterN<4, type_id::Float4Adapter>;

}  // namespace qf
