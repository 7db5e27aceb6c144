#pragma once

// The multi-component parameter kinds. Each holds its components as parameters of its own, so a
// changed component dirties the vector and, through it, the owning operator.

#include "base/color.h"
#include "base/vector.h"
#include "core/float_operator.h"
#include "core/int_operator.h"

namespace qf {

class BasicOperator : public Operator {
public:
    // Reads the parameter record of this kind.
    void load(LoadContext& in) override;
    // Links the components to those of the adapter named by the record.
    void link(const ItemTable& items) override;
    // Reads the mode-0 constant and applies it with setComponents.
    virtual void readConstant(LoadContext& in) = 0;

    int32_t linkIndex() const { return link_.item; }

protected:
    ParameterLink link_;
};

// Components of type C, created in order.
template <class C, int N>
class ComponentVector : public BasicOperator {
public:
    static constexpr int kComponents = N;
    C& component(int i) const { return *static_cast<C*>(parameter(i)); }

protected:
    ComponentVector() {
        static constexpr const char* kNames[] = {"x", "y", "z", "w"};
        for (int i = 0; i < N; ++i) addParameter<C>(kNames[i]);
    }
};

class ColorOperator : public ComponentVector<IntOperator, 4> {
public:
    int32_t getType() const override { return 1; }
    void readConstant(LoadContext& in) override;
    // Byte 0 (low) to r, byte 1 to g, byte 2 to b, byte 3 to a.
    void setComponents(uint32_t word);
    // The low 8 bits of each component: a component of 300 reads as 44.
    Color getComponents() const;
};

class Vector2FloatOperator : public ComponentVector<FloatOperator, 2> {
public:
    int32_t getType() const override { return 3; }
    void readConstant(LoadContext& in) override;
    void setComponents(Vec2 v);
    Vec2 getComponents() const;
};

class Vector2IntOperator : public ComponentVector<IntOperator, 2> {
public:
    int32_t getType() const override { return 4; }
    void readConstant(LoadContext& in) override;
    void setComponents(Vec2i v);
    Vec2i getComponents() const;
};

class Vector3FloatOperator : public ComponentVector<FloatOperator, 3> {
public:
    int32_t getType() const override { return 5; }
    void readConstant(LoadContext& in) override;
    void setComponents(Vec3 v);
    Vec3 getComponents() const;
};

class Vector3IntOperator : public ComponentVector<IntOperator, 3> {
public:
    int32_t getType() const override { return 6; }
    void readConstant(LoadContext& in) override;
    void setComponents(Vec3i v);
    Vec3i getComponents() const;
};

class Vector4FloatOperator : public ComponentVector<FloatOperator, 4> {
public:
    int32_t getType() const override { return 7; }
    void readConstant(LoadContext& in) override;
    void setComponents(Vec4 v);
    Vec4 getComponents() const;
};

}  // namespace qf
