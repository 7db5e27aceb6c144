/*
 * Loads and links parameters of two to four components, and copies whole values between a vector
 * and its components. load runs first: a constant record reaches the components through
 * readConstant and setComponents, while a linked record leaves its item number in link_. link then
 * turns that number into component connections, so it depends on load having run. The values live
 * in the components alone, and getComponents gathers them afresh on each call.
 */
#include "core/vector_parameters.h"

#include <string>

#include "core/float_adapters.h"
#include "core/parameter_record.h"
#include "core/stream_reader.h"

namespace qf {

// [SECTION] Loading and linking

void BasicOperator::load(LoadContext& in) {
    // An animated record carries one curve per component, so this list must keep component order:
    // x first, or r first for a colour.
    std::vector<Operator*> components;
    for (int i = 0; i < parameterCount(); ++i) components.push_back(parameter(i));
    // The shared reader gets the constant's layout as a callback, because only the subclass knows
    // how many bytes follow and of what kind.
    readParameterRecord(in, components.data(), parameterCount(), link_, [&] { readConstant(in); });
}

void BasicOperator::link(const ItemTable& items) {
    // Only the vector's own link is resolved; its components are never linked one by one.
    if (link_.item == -1) return;
    Operator* source = items.resolve(link_.item, link_.offset, "a linked parameter");
    const int n = parameterCount();
    // No graph node offers three components, so three-component links have no meaning.
    FloatAdapterBase* adapter = dynamic_cast<FloatAdapterBase*>(source);
    // The order of these tests matters: adapter is null when the item is not a float adapter, and
    // componentCount is asked only after that is ruled out. Throwing before the loop means a
    // mismatched link connects none of the components.
    if (n == 3 || !adapter || adapter->componentCount() != n) {
        const std::string expected = n == 2 ? "a Float2Adapter"
                                     : n == 4
                                         ? "a Float4Adapter"
                                         : "nothing: three-component parameters cannot be linked";
        throw StreamError(link_.offset, "a linked " + std::to_string(n) +
                                            "-component parameter names item " +
                                            std::to_string(link_.item) + "; expected " + expected);
    }
    // Components pair by index: for a two-component parameter, x takes the adapter's component 0
    // and y its component 1.
    for (int i = 0; i < n; ++i) {
        items.connectLinked(parameter(i), adapter->component(i), link_.offset,
                            "a linked parameter");
    }
}

// [SECTION] Constants and values

void ColorOperator::readConstant(LoadContext& in) {
    auto bytes = in.readBytes(4, "a Color constant");
    // Each byte is widened to unsigned before its shift, since a byte of 128 or more shifted by 24
    // would not fit a signed int. Bytes 10 20 30 ff (hex) give the word ff302010, from which r
    // becomes 10 and a becomes ff.
    setComponents(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                  static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

void ColorOperator::setComponents(uint32_t word) {
    for (int i = 0; i < 4; ++i)
        component(i).setValue(static_cast<int32_t>((word >> (8 * i)) & 0xff));
}

Color ColorOperator::getComponents() const {
    Color c;
    // The mask wraps rather than clamps, so a component of -1 reads as 255.
    c.r = static_cast<uint8_t>(component(0).getValue() & 0xff);
    c.g = static_cast<uint8_t>(component(1).getValue() & 0xff);
    c.b = static_cast<uint8_t>(component(2).getValue() & 0xff);
    c.a = static_cast<uint8_t>(component(3).getValue() & 0xff);
    return c;
}

void Vector2FloatOperator::readConstant(LoadContext& in) {
    Vec2 v;
    // The reads are separate statements because they consume the stream in order; as arguments of
    // one call their order would be unspecified. StreamWriter writes 1.5 as 1536 / 1024, in three
    // bytes.
    v.x = in.readFixed("a Vector2Float constant");
    v.y = in.readFixed("a Vector2Float constant");
    setComponents(v);
}
void Vector2FloatOperator::setComponents(Vec2 v) {
    component(0).setValue(v.x);
    component(1).setValue(v.y);
}
Vec2 Vector2FloatOperator::getComponents() const {
    Vec2 v;
    v.x = component(0).getValue();
    v.y = component(1).getValue();
    return v;
}

void Vector2IntOperator::readConstant(LoadContext& in) {
    Vec2i v;
    // Integer components are stored as full 32-bit values, not fixed point, so this constant takes
    // 8 bytes after the mode byte where the float pair takes 6.
    v.x = in.readInt32("a Vector2Int constant");
    v.y = in.readInt32("a Vector2Int constant");
    setComponents(v);
}
void Vector2IntOperator::setComponents(Vec2i v) {
    component(0).setValue(v.x);
    component(1).setValue(v.y);
}
Vec2i Vector2IntOperator::getComponents() const {
    Vec2i v;
    v.x = component(0).getValue();
    v.y = component(1).getValue();
    return v;
}

void Vector3FloatOperator::readConstant(LoadContext& in) {
    Vec3 v;
    // Three-component values come from a constant or from curves, since link refuses a linked
    // record of this size.
    v.x = in.readFixed("a Vector3Float constant");
    v.y = in.readFixed("a Vector3Float constant");
    v.z = in.readFixed("a Vector3Float constant");
    setComponents(v);
}
void Vector3FloatOperator::setComponents(Vec3 v) {
    component(0).setValue(v.x);
    component(1).setValue(v.y);
    component(2).setValue(v.z);
}
Vec3 Vector3FloatOperator::getComponents() const {
    Vec3 v;
    v.x = component(0).getValue();
    v.y = component(1).getValue();
    v.z = component(2).getValue();
    return v;
}

void Vector3IntOperator::readConstant(LoadContext& in) {
    Vec3i v;
    v.x = in.readInt32("a Vector3Int constant");
    v.y = in.readInt32("a Vector3Int constant");
    v.z = in.readInt32("a Vector3Int constant");
    setComponents(v);
}
void Vector3IntOperator::setComponents(Vec3i v) {
    component(0).setValue(v.x);
    component(1).setValue(v.y);
    component(2).setValue(v.z);
}
Vec3i Vector3IntOperator::getComponents() const {
    Vec3i v;
    v.x = component(0).getValue();
    v.y = component(1).getValue();
    v.z = component(2).getValue();
    return v;
}

void Vector4FloatOperator::readConstant(LoadContext& in) {
    Vec4 v;
    // Must match the field order of StreamWriter::constVec4, with w last.
    v.x = in.readFixed("a Vector4Float constant");
    v.y = in.readFixed("a Vector4Float constant");
    v.z = in.readFixed("a Vector4Float constant");
    v.w = in.readFixed("a Vector4Float constant");
    setComponents(v);
}
void Vector4FloatOperator::setComponents(Vec4 v) {
    component(0).setValue(v.x);
    component(1).setValue(v.y);
    component(2).setValue(v.z);
    component(3).setValue(v.w);
}
Vec4 Vector4FloatOperator::getComponents() const {
    Vec4 v;
    v.x = component(0).getValue();
    v.y = component(1).getValue();
    v.z = component(2).getValue();
    v.w = component(3).getValue();
    return v;
}

}  // namespace qf
