/*
 * Holds a compile-time table that gives, for each graph node class, its record fields in load
 * order, its inputs, limits, defaults and wording. The field lists and descriptions in namespace
 * fields are joined into kClasses by including core/class_list.h with QF_CLASS defined, so an
 * entry's place follows from its type id. A run of static_asserts then checks the whole table,
 * which lets the functions after it index and format entries without checking them again. Those
 * functions find a class by id or name, and turn a field's documentation into text or into the
 * integers of a constant. The table is constant data, so the lookups need no set-up and no order
 * of calls.
 */
#include "core/operator_schema.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "core/field_limits.h"

namespace qf {

namespace {

using enum ParamKind;

// The braces fill FieldSchema by position: record kind, parameter kind, name, documentation. The
// three builders after this one put {} in the second place, which gives the enum's zero value
// rather than a real kind, so code that reads a field's param has to test its kind first.
constexpr FieldSchema param(ParamKind kind, const char* name, FieldDoc doc) {
    return {FieldKind::Parameter, kind, name, doc};
}
// A plain integer in the record, not a parameter. It cannot carry a default: defaultValid rejects
// non-zero numbers in byDefault for it, and fieldDefault prints words for it instead of a number.
constexpr FieldSchema int32Field(const char* name, FieldDoc doc) {
    return {FieldKind::Int32, {}, name, doc};
}
// Text has no numeric limits, named values or default, and the checks below refuse them.
// fieldDefault shows its default as a pair of quotes.
constexpr FieldSchema stringField(const char* name, FieldDoc doc) {
    return {FieldKind::String, {}, name, doc};
}
// Has to come directly after two int32Field entries, its width and height, because its length is
// worked out from them. pixelBlocksSized stops the build otherwise.
constexpr FieldSchema pixelBlock(const char* name, FieldDoc doc) {
    return {FieldKind::PixelBlock, {}, name, doc};
}
// A record that begins with another class's fields.
template <size_t A, size_t B>
constexpr std::array<FieldSchema, A + B> joined(const FieldSchema (&first)[A],
                                                const FieldSchema (&then)[B]) {
    // Both lengths are deduced from the arguments, so the result has exactly A + B entries. The
    // entries are copied at compile time: a change to the first class's list reaches the joined
    // one on the next build, with no second list to edit.
    std::array<FieldSchema, A + B> out{};
    // The first class's fields keep their indexes and the added ones follow. For SpotLight,
    // PointLight fills places 0 to 5 and the four cone and shadow fields land at 6 to 9.
    for (size_t i = 0; i < A; ++i) out[i] = first[i];
    for (size_t i = 0; i < B; ++i) out[A + i] = then[i];
    return out;
}

// Input families, for the classes' descriptions.
constexpr uint8_t kScalarIn = familyBit(Family::Scalar), kArrayIn = familyBit(Family::Array),
                  kBitmapIn = familyBit(Family::Bitmap), kMeshIn = familyBit(Family::Mesh),
                  kSceneIn = familyBit(Family::Scene), kRenderIn = familyBit(Family::Render),
                  kSplineIn = familyBit(Family::Spline);
// Minimum, maximum and family mask are zero together. inputsConsistent insists that a maximum of 0
// and an empty mask go hand in hand, so a generator cannot name families it does not take.
constexpr InputsDoc kNoInputs{0, 0, 0};
// Classes whose first inputs are a scene, then textures or splines.
constexpr uint8_t kSceneThenRender[] = {kSceneIn, kRenderIn, kRenderIn};
// Entry i is the family mask that input i must have. The list may be shorter than the inputs a
// class takes but not longer than its fixed maximum, and its bits must also be in the class's
// overall mask.
constexpr uint8_t kSceneThenSplines[] = {kSceneIn, kSplineIn, kSplineIn};
// Marks an input count without an upper end. It has to differ from 0, since a maximum of 0 means
// that a class takes no inputs, and inputsConsistent skips its comparisons with the maximum when
// it meets this value.
constexpr int kAny = kAnyInputCount;

// Units that many fields share.
constexpr const char* kRgba = "RGBA 0-255";
// Fields with this unit hold the GL constant's own number, written in decimal here: 770 is 0x0302,
// GL_SRC_ALPHA, and 515 is 0x0203, GL_LEQUAL.
constexpr const char* kGlEnum = "GL enum";
// Makes a position independent of the image's resolution: 128 is the middle, and 64 on a side of
// 512 pixels stands for 128 pixels. Fields in plain pixels, such as Radial's radius, do not scale
// this way, so the two units must not be mixed up when a field is added.
constexpr const char* kImage256 = "1/256 of the image";
// Used on Color parameters, so a channel is a byte from 0 to 255 and the neutral value is 128, not
// 0. Such fields therefore need an explicit default of four 128s; leaving it out would mean four
// zeros.
constexpr const char* kRatio128 = "per channel, 128 = linear";

// Values that many fields pick from.
constexpr NamedValue kBlendFactors[] = {
    {0, "GL_ZERO"},
    {1, "GL_ONE"},
    {768, "GL_SRC_COLOR"},
    {769, "GL_ONE_MINUS_SRC_COLOR"},
    {770, "GL_SRC_ALPHA"},
    {771, "GL_ONE_MINUS_SRC_ALPHA"},
    {772, "GL_DST_ALPHA"},
    {773, "GL_ONE_MINUS_DST_ALPHA"},
    {774, "GL_DST_COLOR"},
    {775, "GL_ONE_MINUS_DST_COLOR"},
    {776, "GL_SRC_ALPHA_SATURATE"},
};
// The eight values run from 0x0200 to 0x0207 and do not include 0. A field that picks from them
// must state a default, because an omitted one is 0 and defaultValid would refuse it.
constexpr NamedValue kComparisons[] = {
    {512, "GL_NEVER"},   {513, "GL_LESS"},     {514, "GL_EQUAL"},  {515, "GL_LEQUAL"},
    {516, "GL_GREATER"}, {517, "GL_NOTEQUAL"}, {518, "GL_GEQUAL"}, {519, "GL_ALWAYS"},
};
// Shared by SetTexture's wrapS and wrapT. As with the comparisons, 0 is not among the values, so
// both fields name GL_REPEAT as their default.
constexpr NamedValue kTextureWraps[] = {
    {10497, "GL_REPEAT"},
    {33071, "GL_CLAMP_TO_EDGE"},
    {33648, "GL_MIRRORED_REPEAT"},
};
// The numbers are choices and not bits: both is 2, not the sum of horizontal and vertical.
constexpr NamedValue kAxes[] = {{0, "horizontal"}, {1, "vertical"}, {2, "both"}};

// Each class's record fields, named after the class, one field per line in load order, and
// its description (NameDoc) beside them. Named values a field picks from come just before.
namespace fields {

// clang-format off

// Parameters that are loaded but read by nothing are named "unused" (numbered when a class
// has more than one), so that the record keeps its length and order.

// Scalar: float nodes, the vector adapters and the math operators.
constexpr ClassDoc Float2AdapterDoc{"two scalars as one two-component value that Vector2 parameters link to",
    {2, 2, kScalarIn, "component x, then component y"}};
// A class without fields is an empty span because C++ has no arrays of length zero. The name must
// still exist, since the QF_CLASS expansion refers to fields::Name for every class in the list.
constexpr std::span<const FieldSchema> Float2Adapter{};
constexpr ClassDoc Float4AdapterDoc{"four scalars as one four-component value that colours and Vector4 parameters link to",
    {4, 4, kScalarIn, "components x (r), y (g), z (b), w (a)"}};
constexpr std::span<const FieldSchema> Float4Adapter{};
constexpr ClassDoc NoiseDoc{"a random value that holds while its input stays within one integer step",
    {1, 1, kScalarIn, "the value whose integer part picks the random value, usually a time"}};
// By the formula in the text, low is the middle of the output and not its bottom: a range of (2,
// 5) gives 2 + 3 * n, which runs from -1 to 5, and the default (0, 1) gives -1 to 1.
constexpr FieldSchema Noise[] = {
    param(Vector2Float, "range", {.byDefault = {0, 1}, .meaning = "(low, high): the value is low + (high - low) * n for n in -1..1"}),
    param(Int, "seed", {.meaning = "picks the sequence of random values"}),
};
constexpr ClassDoc MultiplyDoc{"the product of its inputs",
    {2, kAny, kScalarIn}};
constexpr std::span<const FieldSchema> Multiply{};
constexpr ClassDoc LocalTimeDoc{"the time: the demo's, or a clip's local time where a clip retimes it",
    kNoInputs};
constexpr std::span<const FieldSchema> LocalTime{};
constexpr ClassDoc FloatOperatorDoc{"one scalar value: a constant, a curve over time or a link",
    {0, 1, kScalarIn, "with one input, its value instead"}};
constexpr FieldSchema FloatOperator[] = {
    param(Float, "value", {.meaning = "the value"}),
};
constexpr ClassDoc SubDoc{"the difference of two scalars",
    {2, 2, kScalarIn, "the first minus the second"}};
constexpr std::span<const FieldSchema> Sub{};
constexpr ClassDoc SumDoc{"the sum of a range of an array's elements, e.g. a band of the music's spectrum",
    {1, 1, kArrayIn}};
// 2147483647 is the largest int32 and serves as an open end, so the default covers an array of
// whatever length. It can be a default because integer kinds are stored as they are; the bound of
// 8192 in defaultValid applies to float kinds.
constexpr FieldSchema Sum[] = {
    param(Vector2Int, "range", {.unit = "element index", .byDefault = {0, 2147483647}, .meaning = "first element and the one after the last"}),
};
constexpr ClassDoc ClampDoc{"its input held between a lower and an upper bound",
    {1, 1, kScalarIn}};
// An omitted default is 0 in each component, so min starts at 0 while max has to say 1. Where a
// default lists fewer numbers than four, the rest are 0 as well.
constexpr FieldSchema Clamp[] = {
    param(Float, "min", {.meaning = "lower bound; also the value without an input"}),
    param(Float, "max", {.byDefault = {1}, .meaning = "upper bound (the lower bound wins if they cross)"}),
};
constexpr ClassDoc SwitchFloatDoc{"one of its inputs, chosen by an index",
    {0, kAny, kScalarIn, "input i is the value for index i"}};
// The index carries no limits because values outside the inputs have a meaning of their own. With
// three inputs, 0 and 1 pick the first two, while 2, 3 and -1 all pick the third.
constexpr FieldSchema SwitchFloat[] = {
    param(Int, "index", {.unit = "input index", .meaning = "which input; past the last (or negative) picks the last"}),
};
// A mask cannot say which input comes last, and with an open count the scalar has no fixed place
// to list in positions. The order is therefore given in words. The minimum of 2 stands for one
// trigger array and the time.
constexpr ClassDoc MathInterpolatorDoc{"a value that moves towards targets set by trigger records, chasing or in timed eases",
    {2, kAny, kArrayIn | kScalarIn, "trigger arrays, then, last, the scalar time"}};
constexpr std::span<const FieldSchema> MathInterpolator{};
constexpr ClassDoc ThresholdDoc{"1 where its input is above a threshold, else 0",
    {1, 1, kScalarIn}};
// The comparison is strict, so an input equal to the threshold gives 0.
constexpr FieldSchema Threshold[] = {
    param(Float, "threshold", {.meaning = "the input must be greater than this to give 1"}),
};

// Array: music-fed and constant float arrays.
constexpr ClassDoc ArrayFFTDoc{"the magnitude spectrum of a block of samples, half as many elements",
    {1, 1, kArrayIn, "the samples; a power-of-two count"}};
constexpr std::span<const FieldSchema> ArrayFFT{};
constexpr ClassDoc ArrayConstantDoc{"an array of one value repeated",
    kNoInputs};
// The limits allow a count of 0, an empty array, while the default of 1 gives a single element.
constexpr FieldSchema ArrayConstant[] = {
    param(Int, "count", {.unit = "elements", .min = 0, .max = kMaxArrayCount, .byDefault = {1}, .meaning = "number of elements"}),
    param(Float, "value", {.meaning = "every element's value"}),
};
constexpr ClassDoc ArrayFIFODoc{"a history of a scalar: one new element each time it is computed",
    {1, 1, kScalarIn, "the value to record"}};
constexpr NamedValue kFifoModes[] = {{0, "shift towards element 0 (newest last)"}, {1, "write round a ring"}};
// length states a minimum of 1 although its text also explains smaller values: min and max
// describe the useful range that rangeText prints, and the meaning says what happens beyond it.
// Other fields with a "below 1" or "larger acts as" note follow the same pattern.
constexpr FieldSchema ArrayFIFO[] = {
    param(Int, "length", {.unit = "elements", .min = 1, .max = kMaxArrayCount, .byDefault = {16}, .meaning = "how many values are kept; a change clears them; below 1 keeps none"}),
    param(Int, "mode", {.values = kFifoModes, .meaning = "how a new value is written; other modes write nothing"}),
};
// The ten elements are the trigger value from the input, the kind, and the four components of each
// of the two vectors: 1 + 1 + 4 + 4. A field added to the record would change that count, which
// the readers of the array depend on.
constexpr ClassDoc ArrayInterpolationTriggerDoc{"a ten-element trigger record for a MathInterpolator: trigger, kind and two vectors",
    {1, 1, kScalarIn, "the trigger value; non-zero fires"}};
constexpr NamedValue kTriggerKinds[] = {
    {0, "stop"}, {1, "set target"}, {2, "add to target"}, {3, "jump"}, {4, "chase"},
    {5, "linear timed move"}, {6, "ease-out timed move"}, {7, "ease-in timed move"}, {8, "ease-in-out timed move"},
};
// The kind decides how a.x is read: as a target, a stiffness or a duration. That dependence is on
// particular values of kind, which onlyWith cannot express, so it stays in the text.
constexpr FieldSchema ArrayInterpolationTrigger[] = {
    param(Int, "kind", {.values = kTriggerKinds, .meaning = "what the trigger does"}),
    param(Vector4Float, "a", {.meaning = "x: the target, stiffness or duration the kind sets"}),
    param(Vector4Float, "b", {.meaning = "x: the largest random amount added to a.x"}),
};

// Bitmap: generators, filters and the layer merge.
constexpr ClassDoc TextDoc{"a line of text drawn onto a transparent image or over its input",
    {0, 1, kBitmapIn, "an image to draw over, which also gives the size"}};
// The list leaves room for other numbers, which the field's text sends to mode 2. Named values
// document the choices; they do not mean that a record holds nothing else.
constexpr NamedValue kTextHints[] = {{0, "hinted 1-bit"}, {1, "1-bit"}, {2, "hinted anti-aliased"}, {3, "anti-aliased"}};
// style is a set of bits, so it has limits and not named values: bold and italic together are 1 +
// 2 = 3, and 15 sets the four of them. size is a share of the height, so its default of 32 is one
// eighth, or 64 pixels in an image 512 high.
constexpr FieldSchema Text[] = {
    param(Vector2Int, "position", {.unit = kImage256, .meaning = "top-left corner of the text"}),
    param(Color, "color", {.unit = kRgba, .byDefault = {255, 255, 255, 255}, .meaning = "text colour"}),
    param(Int, "size", {.unit = kImage256, .byDefault = {32}, .meaning = "em size, as a share of the image height"}),
    stringField("fontFamily", {.meaning = "font family name, e.g. \"DejaVu Sans\"; empty: the default sans-serif, which a family that is not installed falls back to, with a warning"}),
    param(Int, "style", {.unit = "bits", .min = 0, .max = 15, .meaning = "1 bold, 2 italic, 4 underline, 8 strike-out"}),
    param(Int, "hint", {.values = kTextHints, .meaning = "how glyphs are drawn (hinted: fitted to the pixel grid); others as 2"}),
    param(Vector2Int, "range", {.unit = "characters", .byDefault = {0, 2147483647}, .meaning = "first character drawn and the one after the last"}),
    stringField("text", {.meaning = "the text, 8-bit"}),
};
constexpr ClassDoc CanvasDoc{"an image of one colour at a fixed size",
    kNoInputs};
// The size is stored as raw integers, which cannot have a default. With no pixel block in the
// class to supply it, fieldDefault reports both as "required".
constexpr FieldSchema Canvas[] = {
    int32Field("width", {.unit = "pixels", .min = 0, .max = kMaxBitmapSide, .meaning = "image width"}),
    int32Field("height", {.unit = "pixels", .min = 0, .max = kMaxBitmapSide, .meaning = "image height"}),
    param(Color, "fill", {.unit = kRgba, .meaning = "every pixel's colour"}),
};
constexpr ClassDoc BlurDoc{"its input blurred horizontally, vertically or both",
    {1, 1, kBitmapIn}};
constexpr NamedValue kBlurKernels[] = {{0, "box"}, {1, "triangle"}, {2, "Gaussian"}};
// strength counts sixteenths: 16 is a gain of 1, 24 of 1.5. Its default must be given, since the
// implicit 0 would be a gain of nothing and a black result.
constexpr FieldSchema Blur[] = {
    param(Int, "kernel", {.values = kBlurKernels, .meaning = "shape of the kernel; others act as a box"}),
    param(Int, "direction", {.values = kAxes, .byDefault = {2}, .meaning = "which way it blurs"}),
    param(Int, "wrap", {.min = 0, .max = 1, .meaning = "non-zero: wrap around the edges instead of stopping at them"}),
    param(Int, "radius", {.unit = "pixels", .min = 0, .max = kMaxBlurRadius, .byDefault = {4}, .meaning = "reach of the kernel on each side; larger acts as the largest"}),
    param(Int, "strength", {.unit = "1/16", .byDefault = {16}, .meaning = "gain: 16 keeps the brightness, 32 doubles it"}),
};
constexpr ClassDoc RectDoc{"a filled rectangle, on a transparent image or over its input",
    {0, 1, kBitmapIn, "an image to draw over, which also gives the size"}};
// size is one step short of the extent, so 255 spans the full 256 steps and 127 spans half of the
// image. position has no such offset.
constexpr FieldSchema Rect[] = {
    param(Vector2Int, "position", {.unit = kImage256, .meaning = "top-left corner"}),
    param(Vector2Int, "size", {.unit = kImage256, .byDefault = {255, 255}, .meaning = "width and height, less one step: (255, 255) covers all"}),
    param(Color, "color", {.unit = kRgba, .byDefault = {255, 255, 255, 255}, .meaning = "fill colour; its alpha is the cover over an input"}),
};
constexpr ClassDoc GradientDoc{"a linear colour ramp between two points",
    {0, 1, kBitmapIn, "an image to draw over, which also gives the size"}};
constexpr NamedValue kGradientModes[] = {
    {0, "A to B (transparent outside)"}, {1, "folded: B at both ends and A midway (transparent outside)"},
    {2, "A to B with the ends extended"}, {3, "back and forth (A to B to A every 512 steps)"},
};
// With the defaults the ramp starts at the left edge and ends 256 steps on, the full width, with
// no change in height: black to white from left to right. Here 256 is a point and not a size, so
// it is not one less as in Rect.
constexpr FieldSchema Gradient[] = {
    param(Int, "mode", {.values = kGradientModes, .meaning = "how the ramp runs; others as 2"}),
    param(Vector2Int, "pointA", {.unit = kImage256, .meaning = "where colorA is"}),
    param(Vector2Int, "pointB", {.unit = kImage256, .byDefault = {256, 0}, .meaning = "where colorB is"}),
    param(Color, "colorA", {.unit = kRgba, .byDefault = {0, 0, 0, 255}, .meaning = "colour at pointA"}),
    param(Color, "curve", {.unit = kRatio128, .byDefault = {128, 128, 128, 128}, .meaning = "exponent of the ramp per channel: below 128 bends towards colorB, above towards colorA"}),
    param(Color, "colorB", {.unit = kRgba, .byDefault = {255, 255, 255, 255}, .meaning = "colour at pointB"}),
};
constexpr ClassDoc AdjustLevel2DDoc{"levels and gamma of its input, per channel",
    {1, 1, kBitmapIn}};
// Together the defaults are neutral: 0 to 255 maps onto 0 to 255 along a straight line, as gamma
// 128 is linear. Changing one of them would alter what a record that leaves the field at its
// default looks like.
constexpr FieldSchema AdjustLevel2D[] = {
    param(Color, "inLow", {.unit = kRgba, .meaning = "input level that becomes outLow"}),
    param(Color, "inHigh", {.unit = kRgba, .byDefault = {255, 255, 255, 255}, .meaning = "input level that becomes outHigh"}),
    param(Color, "gamma", {.unit = kRatio128, .byDefault = {128, 128, 128, 128}, .meaning = "exponent of the curve between: below 128 brightens, above darkens"}),
    param(Color, "outLow", {.unit = kRgba, .meaning = "darkest output level"}),
    param(Color, "outHigh", {.unit = kRgba, .byDefault = {255, 255, 255, 255}, .meaning = "brightest output level"}),
};
constexpr ClassDoc CanvasSizeDoc{"its input placed on, cropped to or tiled over a canvas of a fixed size",
    {1, 1, kBitmapIn}};
constexpr NamedValue kAlignX[] = {{0, "right"}, {1, "centre"}, {2, "left"}};
constexpr NamedValue kAlignY[] = {{0, "bottom"}, {1, "centre"}, {2, "top"}};
// Unlike ExternalBitmapRAW, this class has no pixel block, so its two raw integers are "required"
// in the reference. The alignment names hold for an input that is not tiled; tiled, the same
// numbers select a phase, which is why the text spells out both readings.
constexpr FieldSchema CanvasSize[] = {
    int32Field("width", {.unit = "pixels", .min = 0, .max = kMaxBitmapSide, .meaning = "canvas width"}),
    int32Field("height", {.unit = "pixels", .min = 0, .max = kMaxBitmapSide, .meaning = "canvas height"}),
    param(Int, "alignX", {.values = kAlignX, .meaning = "where a narrower input sits; of a wider one the opposite side shows; others as 0; tiled: the phase, 0 none, 1 half the input, others the canvas width"}),
    param(Int, "alignY", {.values = kAlignY, .meaning = "where a lower input sits; of a taller one the opposite side shows; others as 0; tiled: the phase, 0 none, 1 half the input, others the canvas height"}),
    param(Int, "tile", {.min = 0, .max = 1, .meaning = "non-zero: repeat the input over the canvas"}),
    param(Color, "background", {.unit = kRgba, .meaning = "colour where the input does not reach"}),
};
constexpr ClassDoc Transform2DDoc{"its input rotated, zoomed and shifted, wrapping round, with bilinear filtering",
    {1, 1, kBitmapIn}};
// zoom is exponential. From 256 to 512 there are 256 / 51.2 = 5 doublings, 2 to the power 5 = 32
// times; from 256 down to 0 there are five halvings, 1/32. The neutral value is therefore 256, and
// a default of 0 would shrink the image.
constexpr FieldSchema Transform2D[] = {
    param(Vector2Int, "offset", {.unit = kImage256, .meaning = "shift of the source"}),
    param(Int, "rotation", {.unit = "1/255 turn", .meaning = "rotation about the center"}),
    param(Vector2Int, "zoom", {.min = 0, .max = 512, .byDefault = {256, 256}, .meaning = "256 unchanged, 512 magnifies 32 times, 0 shrinks 32 times: twice per 51.2"}),
    param(Vector2Int, "center", {.unit = kImage256, .byDefault = {128, 128}, .meaning = "pivot of rotation and zoom"}),
};
constexpr ClassDoc MergeDoc{"its inputs laid over each other like paint layers, centred, with a blend and alpha mode",
    {1, kAny, kBitmapIn, "the background, then each layer in turn"}};
constexpr NamedValue kMergeBlends[] = {
    {0, "normal"}, {1, "multiply"}, {2, "screen"}, {3, "overlay"}, {4, "dodge"}, {5, "add"}, {6, "subtract"}, {7, "and"},
    {8, "or"}, {9, "xor"}, {10, "remainder"}, {11, "darken"}, {12, "lighten"}, {13, "difference"}, {14, "pick colour"},
};
constexpr NamedValue kMergeAlphas[] = {
    {0, "over"}, {1, "blend alpha only"}, {2, "blend all"}, {3, "multiply alphas"}, {4, "keep base alpha"},
    {5, "take layer alpha"}, {6, "layer red masks base alpha"},
};
// clamp decides what an overflowing channel becomes: 200 + 100 = 300 is held at 255 with clamping,
// but keeps its low 8 bits without it, 300 - 256 = 44. The two pick colours matter for blend mode
// 14 alone, a dependence on one value that onlyWith cannot state.
constexpr FieldSchema Merge[] = {
    param(Int, "blendMode", {.values = kMergeBlends, .meaning = "how a layer's colour combines with the base; others as 14"}),
    param(Int, "alphaMode", {.values = kMergeAlphas, .meaning = "how a layer's alpha combines with the base"}),
    param(Int, "clamp", {.min = 0, .max = 1, .byDefault = {1}, .meaning = "non-zero: clamp channels to 0-255; 0: keep the low 8 bits"}),
    param(Color, "colorAbove", {.unit = kRgba, .meaning = "blend mode 14: where the base channel is the greater"}),
    param(Color, "colorOther", {.unit = kRgba, .meaning = "blend mode 14: elsewhere"}),
    param(Vector2Int, "offset", {.unit = "pixels", .meaning = "shift of each layer from the centre"}),
};
constexpr ClassDoc ExternalBitmapRAWDoc{"an image stored in the show, pixel by pixel",
    kNoInputs};
// The order is fixed by pixelBlocksSized: width and height must be the two entries right before
// the pixels. At four bytes a pixel, an image of 64 by 32 takes 8192 bytes. Since the class has a
// pixel block, fieldDefault says that the two sizes come from the PNG.
constexpr FieldSchema ExternalBitmapRAW[] = {
    int32Field("width", {.unit = "pixels", .min = 0, .max = kMaxBitmapSide, .meaning = "image width"}),
    int32Field("height", {.unit = "pixels", .min = 0, .max = kMaxBitmapSide, .meaning = "image height"}),
    pixelBlock("pixels", {.unit = "RGBA bytes", .meaning = "the pixels, top row first; a PNG in a show source"}),
};
constexpr ClassDoc PerlinNoiseDoc{"fractal value noise between two colours",
    {0, 1, kBitmapIn, "gives only the size"}};
// persistence is a fraction of 255, so the default of 128 gives an octave about half the weight of
// the one before. The input lends its size and not its pixels, unlike the other generators with an
// optional input.
constexpr FieldSchema PerlinNoise[] = {
    param(Int, "persistence", {.unit = "1/255", .min = 0, .max = 255, .byDefault = {128}, .meaning = "weight of each octave against the one before"}),
    param(Int, "unused", {.meaning = "read and ignored"}),
    param(Int, "octaves", {.min = 0, .max = kMaxPerlinOctaves, .byDefault = {4}, .meaning = "layers of detail; 0 gives an empty image"}),
    param(Int, "seed", {.meaning = "picks the noise"}),
    param(Int, "tileable", {.min = 0, .max = 1, .meaning = "1: the image repeats seamlessly"}),
    param(Color, "colorLow", {.unit = kRgba, .byDefault = {0, 0, 0, 255}, .meaning = "colour of the lowest value"}),
    param(Color, "colorHigh", {.unit = kRgba, .byDefault = {255, 255, 255, 255}, .meaning = "colour of the highest value"}),
};
constexpr ClassDoc NormalMapDoc{"a normal map from the heights in its input's red channel; the height goes to alpha",
    {1, 1, kBitmapIn, "heights in red"}};
constexpr FieldSchema NormalMap[] = {
    param(Float, "strength", {.byDefault = {1}, .meaning = "steepness of the bumps; negative turns them inside out"}),
};
constexpr ClassDoc DisplaceDoc{"its first input with pixels moved by a displacement map",
    {2, 2, kBitmapIn, "the image, then the map (same size)"}};
constexpr NamedValue kDisplaceModes[] = {{0, "red and green are offsets"}, {1, "red is a height (bump map)"}};
// mode changes what amount measures, a shift in pixels or a strength, so the unit shown for amount
// belongs to mode 0.
constexpr FieldSchema Displace[] = {
    param(Vector2Int, "amount", {.unit = "pixels", .byDefault = {16, 16}, .meaning = "shift per axis at a full map value (mode 0); bump strength (other modes)"}),
    param(Int, "mode", {.values = kDisplaceModes, .meaning = "how the map is read; other modes as 1"}),
    param(Int, "wrap", {.min = 0, .max = 1, .meaning = "1: wrap around the edges; other: clamp to them"}),
};
constexpr ClassDoc RadialDoc{"a radial colour ramp around a centre",
    {0, 1, kBitmapIn, "an image to draw over, which also gives the size"}};
constexpr NamedValue kRadialModes[] = {
    {0, "disc"}, {1, "ring from the rim one radius outwards"}, {2, "disc on colorOuter"}, {3, "disc then mirrored rings"},
};
// The centre is relative to the image but the radius is in pixels. The default radius of 64 is a
// circle 128 across: half the width of a 256 pixel image, a quarter of a 512 pixel one.
constexpr FieldSchema Radial[] = {
    param(Int, "mode", {.values = kRadialModes, .meaning = "what the ramp draws, transparent elsewhere; others as 3"}),
    param(Vector2Int, "center", {.unit = kImage256, .byDefault = {128, 128}, .meaning = "centre of the circle"}),
    param(Int, "radius", {.unit = "pixels", .byDefault = {64}, .meaning = "radius of the ramp"}),
    param(Color, "colorInner", {.unit = kRgba, .byDefault = {255, 255, 255, 255}, .meaning = "colour at the centre"}),
    param(Color, "curve", {.unit = kRatio128, .byDefault = {128, 128, 128, 128}, .meaning = "exponent of the ramp per channel"}),
    param(Color, "colorOuter", {.unit = kRgba, .byDefault = {0, 0, 0, 255}, .meaning = "colour at the radius"}),
};

// Mesh: generators and modifiers.
constexpr ClassDoc CubeDoc{"a box of quads centred on the origin, its faces divided into a grid and wound outward",
    kNoInputs};
// segments counts points and not quads: 2 points make one quad along an edge, 3 make two. The
// default of 2 is thus the plainest box. Torus counts quads instead, so the two fields of the same
// name are not interchangeable.
constexpr FieldSchema Cube[] = {
    param(Vector3Int, "segments", {.unit = "grid points per edge", .min = 2, .byDefault = {2, 2, 2}, .meaning = "grid points along x, y and z; below 2 leaves out that axis's faces"}),
    param(Vector3Float, "size", {.byDefault = {1, 1, 1}, .meaning = "edge lengths along x, y and z"}),
};
constexpr ClassDoc MeshExplodeDoc{"its input's faces pushed away from a centre by random distances",
    {1, 1, kMeshIn}};
// A face's push is baseDistance plus a random part of at most amount. Both default to 0, which
// leaves the faces where they are.
constexpr FieldSchema MeshExplode[] = {
    param(Int, "seed", {.meaning = "picks the random distances"}),
    param(Float, "amount", {.meaning = "largest random part of the push"}),
    param(Float, "unused", {.meaning = "read and ignored"}),
    param(Vector3Float, "center", {.meaning = "point the faces move away from"}),
    param(Float, "baseDistance", {.meaning = "push every face gets"}),
};
constexpr ClassDoc MeshTransformDoc{"its input moved, rotated and scaled about a pivot",
    {1, 1, kMeshIn}};
// SceneTransform has the same four fields in the same order, but as a list of its own and not
// through joined. A change meant for both has to be made twice.
constexpr FieldSchema MeshTransform[] = {
    param(Vector3Float, "translation", {.meaning = "move, applied last"}),
    param(Vector3Float, "rotation", {.unit = "radians", .meaning = "Euler angles about x, y, z (z applied last)"}),
    param(Vector3Float, "scale", {.byDefault = {1, 1, 1}, .meaning = "scale per axis; 1 unchanged"}),
    param(Vector3Float, "pivot", {.meaning = "point that rotation and scale keep fixed"}),
};
constexpr ClassDoc MeshSmoothNormalsDoc{"its input with normals averaged where faces meet at less than a crease angle",
    {1, 1, kMeshIn}};
constexpr FieldSchema MeshSmoothNormals[] = {
    param(Int, "creaseAngle", {.unit = "degrees", .min = 0, .max = 180, .byDefault = {60}, .meaning = "faces meeting at a smaller angle are smoothed"}),
};
constexpr ClassDoc TorusDoc{"a torus, or part of one, of quads round the z axis; its tube swept backwards (the default) winds its faces outward, swept forwards inward",
    kNoInputs};
// Limits and units apply to each component of a vector, so -360 to 360 holds for the ring's sweep
// and for the tube's. The signs carry the winding, which is why the default pairs 360 with -360.
constexpr FieldSchema Torus[] = {
    param(Vector2Int, "segments", {.unit = "quads", .byDefault = {32, 16}, .meaning = "quads around the ring, around the tube"}),
    param(Vector2Float, "radii", {.byDefault = {1, 0.25}, .meaning = "ring radius, tube radius"}),
    param(Vector2Float, "sweep", {.unit = "degrees", .min = -360, .max = 360, .byDefault = {360, -360}, .meaning = "how far round the ring and the tube go; a negative one goes the other way and turns the faces: [360, 360] winds them inward, [360, -360] outward"}),
    param(Vector2Float, "startAngle", {.unit = "degrees", .meaning = "where the ring and the tube start"}),
};
constexpr ClassDoc MeshCalcTBNSpaceDoc{"its input with tangents and binormals for normal mapping",
    {1, 1, kMeshIn}};
constexpr std::span<const FieldSchema> MeshCalcTBNSpace{};
constexpr ClassDoc PlaneDoc{"a flat grid of quads in the z = 0 plane, centred on the origin, facing +z by its default negative width (-z with a positive one)",
    kNoInputs};
// size has no minimum because its sign has a use: it selects the side that the faces point to. A
// limit of 0 would make the build fail on the default width of -1.
constexpr FieldSchema Plane[] = {
    param(Vector2Int, "segments", {.unit = "grid points per edge", .min = 2, .byDefault = {2, 2}, .meaning = "grid points along x and y"}),
    param(Vector2Float, "size", {.byDefault = {-1, 1}, .meaning = "width and height; a negative width turns the faces to +z with the texture the right way round as seen from there, a negative height turns them too but shows the texture turned half round"}),
};

// Scene: structure, GL state, normal mapping, spline deform and particles.
constexpr ClassDoc CameraDoc{"its scene seen from an eye point looking at a target, after clearing and setting the projection",
    {1, 1, kSceneIn}};
// fieldOfView is not the usual full vertical angle. At the default 45 the view is nearPlane *
// tan(45) = 0.1 high at the near plane, which a full angle of about 53.1 degrees would give, since
// 2 * tan(26.57) is 1. The maximum of 89 keeps clear of 90, where the tangent has no finite value.
constexpr FieldSchema Camera[] = {
    param(Int, "unused1", {.meaning = "read and ignored"}),
    param(Vector3Float, "eye", {.byDefault = {0, 0, 5}, .meaning = "where the camera is"}),
    param(Vector3Float, "target", {.meaning = "the point it looks at"}),
    param(Float, "roll", {.unit = "radians", .meaning = "turn about the line of sight"}),
    param(Vector3Float, "unused2", {.meaning = "read and ignored"}),
    param(Float, "fieldOfView", {.unit = "degrees", .min = 0, .max = 89, .byDefault = {45}, .meaning = "opening: the view is nearPlane * tan(fieldOfView) high at the near plane"}),
    param(Vector2Float, "zoom", {.byDefault = {1, 1}, .meaning = "magnification per axis; 1 unchanged"}),
    param(Vector2Float, "lensShift", {.unit = "half views", .meaning = "off-centre shift of the view"}),
    param(Float, "aspect", {.unit = "width / height", .byDefault = {1.333}, .meaning = "shape of the view; link it to the aspect binding"}),
    param(Int, "clearFlags", {.unit = "bits", .min = 0, .max = 3, .meaning = "1 clear the colour, 2 clear the depth"}),
    param(Color, "clearColor", {.unit = kRgba, .meaning = "colour it clears to"}),
    param(Float, "nearPlane", {.byDefault = {0.1}, .meaning = "distance of the near clipping plane"}),
    param(Float, "farPlane", {.byDefault = {100}, .meaning = "distance of the far clipping plane"}),
    param(Vector3Float, "eyeOffset", {.meaning = "added to eye"}),
    param(Vector3Float, "targetOffset", {.meaning = "added to target"}),
};
constexpr ClassDoc SceneAddDoc{"its scenes drawn one after another",
    {0, kAny, kSceneIn}};
constexpr std::span<const FieldSchema> SceneAdd{};
constexpr ClassDoc SceneTransformUVDoc{"its scene drawn with a texture-coordinate transform",
    {1, 1, kSceneIn}};
// -1 is a real choice here, both units, so the minimum is negative and rangeText writes the range
// as "-1 to 1". The default is unit 0.
constexpr FieldSchema SceneTransformUV[] = {
    param(Int, "textureUnit", {.min = -1, .max = 1, .meaning = "texture unit 0 or 1; negative: both"}),
    param(Vector3Float, "translation", {.meaning = "shift of the texture coordinates"}),
    param(Vector3Float, "rotation", {.unit = "radians", .meaning = "Euler angles about x, y, z"}),
    param(Vector3Float, "scale", {.byDefault = {1, 1, 1}, .meaning = "scale of the texture coordinates; 1 unchanged"}),
};
constexpr ClassDoc FogDoc{"its scenes drawn in fixed-function fog",
    {1, kAny, kSceneIn}};
constexpr NamedValue kFogModes[] = {{9729, "GL_LINEAR"}, {2048, "GL_EXP"}, {2049, "GL_EXP2"}};
// By default the mode is GL_EXP, so density counts and the two distances do not. They carry no
// onlyWith, because that link tests whether a switch is non-zero, and the fog modes are all
// non-zero.
constexpr FieldSchema Fog[] = {
    param(Int, "fogMode", {.unit = kGlEnum, .values = kFogModes, .byDefault = {2048}, .meaning = "how fog grows with distance"}),
    param(Color, "fogColor", {.unit = kRgba, .meaning = "colour of the fog"}),
    param(Float, "density", {.byDefault = {1}, .meaning = "thickness for the exponential modes"}),
    param(Float, "fogStart", {.meaning = "distance where linear fog begins"}),
    param(Float, "fogEnd", {.byDefault = {1}, .meaning = "distance where linear fog is complete"}),
};
constexpr ClassDoc MaterialDoc{"its scenes drawn with a surface material and, optionally, a blend",
    {1, kAny, kSceneIn}};
// 204 is 0.8 * 255, the diffuse reflection that fixed-function GL starts with. The four factors
// name blend as their switch although it stands after them; switchesExist searches the whole list,
// so a switch may come before or after the fields it governs.
constexpr FieldSchema Material[] = {
    param(Color, "ambient", {.unit = kRgba, .meaning = "reflection of ambient light"}),
    param(Color, "diffuse", {.unit = kRgba, .byDefault = {204, 204, 204, 255}, .meaning = "reflection of direct light; its alpha is the surface's"}),
    param(Color, "specular", {.unit = kRgba, .meaning = "colour of highlights"}),
    param(Color, "emission", {.unit = kRgba, .meaning = "light of its own"}),
    param(Float, "shininess", {.min = 0, .max = 128, .meaning = "sharpness of highlights"}),
    param(Int, "colorMaterial", {.min = 0, .max = 1, .meaning = "non-zero: vertex colours replace the diffuse colour"}),
    param(Int, "blendSrcRgb", {.unit = kGlEnum, .values = kBlendFactors, .byDefault = {770}, .meaning = "source factor of colour", .onlyWith = "blend"}),
    param(Int, "blendSrcAlpha", {.unit = kGlEnum, .values = kBlendFactors, .byDefault = {770}, .meaning = "source factor of alpha", .onlyWith = "blend"}),
    param(Int, "blendDstRgb", {.unit = kGlEnum, .values = kBlendFactors, .byDefault = {771}, .meaning = "destination factor of colour", .onlyWith = "blend"}),
    param(Int, "blendDstAlpha", {.unit = kGlEnum, .values = kBlendFactors, .byDefault = {771}, .meaning = "destination factor of alpha", .onlyWith = "blend"}),
    param(Int, "blend", {.min = 0, .max = 1, .meaning = "non-zero: blend with the four factors"}),
};
// The span takes the first two entries of the shared list. This class has exactly two inputs, and
// a third position would fail inputsConsistent.
constexpr ClassDoc SetTextureDoc{"its scene drawn with a render node's picture as texture",
    {2, 2, kSceneIn | kRenderIn, "the scene, then the render node whose picture is the texture",
     std::span(kSceneThenRender, 2)}};
constexpr FieldSchema SetTexture[] = {
    param(Int, "textureUnit", {.min = 0, .max = 1, .meaning = "texture unit to bind"}),
    param(Int, "uvSet", {.min = 0, .max = 1, .meaning = "mesh texture coordinates: 0 the first set, 1 the second"}),
    param(Int, "wrapS", {.unit = kGlEnum, .values = kTextureWraps, .byDefault = {10497}, .meaning = "wrap across u"}),
    param(Int, "wrapT", {.unit = kGlEnum, .values = kTextureWraps, .byDefault = {10497}, .meaning = "wrap across v"}),
};
// The third position describes an input that may be absent: positions may reach up to the maximum
// count, not just the minimum.
constexpr ClassDoc SceneWireDeformDoc{"its scene bent along a spline on the GPU, with twist, scale and an optional profile",
    {2, 3, kSceneIn | kSplineIn, "the scene, the path spline, optionally a profile spline",
     kSceneThenSplines}};
// Two linear mappings share the spline parameter. An axis coordinate x maps to uStart + uLength *
// x. Scale and twist change with the distance from deltaOrigin: with scale 1, deltaScale 0.5 and
// deltaOrigin 0.2, the cross-section at parameter 0.7 is 1 + 0.5 * 0.5 = 1.25.
constexpr FieldSchema SceneWireDeform[] = {
    param(Vector3Float, "mapAxis", {.byDefault = {1, 0, 0}, .meaning = "the object axis laid along the spline"}),
    param(Vector3Float, "upAxis", {.byDefault = {0, 1, 0}, .meaning = "up direction of the frame along the spline"}),
    param(Float, "uStart", {.unit = "spline parameter", .meaning = "parameter at axis coordinate 0"}),
    param(Float, "uLength", {.unit = "spline parameter", .byDefault = {1}, .meaning = "parameter per unit along the axis"}),
    param(Int, "resolution", {.unit = "samples", .min = 2, .max = kMaxWireDeformRows, .byDefault = {128}, .meaning = "samples of the spline"}),
    param(Vector2Float, "splineValueRange", {.unit = "spline parameter", .byDefault = {0, 1}, .meaning = "first and last parameter sampled"}),
    param(Float, "tangentDelta", {.unit = "spline parameter", .byDefault = {0.01}, .meaning = "step used to find the tangent"}),
    param(Float, "scale", {.byDefault = {1}, .meaning = "cross-section scale at deltaOrigin"}),
    param(Float, "deltaScale", {.meaning = "change of scale per unit of parameter"}),
    param(Float, "rotation", {.unit = "degrees", .meaning = "twist at deltaOrigin"}),
    param(Float, "deltaRotation", {.unit = "degrees", .meaning = "change of twist per unit of parameter"}),
    param(Float, "deltaOrigin", {.unit = "spline parameter", .meaning = "where scale and twist take their base values"}),
    param(Int, "useGlossMap", {.min = 0, .max = 1, .meaning = "non-zero: texture unit 1's red channel scales highlights"}),
};
constexpr ClassDoc SceneTransformDoc{"its scene moved, rotated and scaled about a pivot",
    {1, 1, kSceneIn}};
// These are the fields of MeshTransform, held in a separate list. Their order is the load order of
// the record, so sorting or regrouping them would change how existing streams are read.
constexpr FieldSchema SceneTransform[] = {
    param(Vector3Float, "translation", {.meaning = "move, applied last"}),
    param(Vector3Float, "rotation", {.unit = "radians", .meaning = "Euler angles about x, y, z (z applied last)"}),
    param(Vector3Float, "scale", {.byDefault = {1, 1, 1}, .meaning = "scale per axis; 1 unchanged"}),
    param(Vector3Float, "pivot", {.meaning = "point that rotation and scale keep fixed"}),
};
constexpr ClassDoc MeshToSceneDoc{"a mesh as a scene leaf that draws it",
    {1, 1, kMeshIn}};
constexpr FieldSchema MeshToScene[] = {
    param(Int, "billboard", {.min = 0, .max = 1, .meaning = "1: draw facing the camera, unrotated and unscaled"}),
};
constexpr ClassDoc SceneMultiplyDoc{"its scene drawn several times, each copy one more step of a transform",
    {1, 1, kSceneIn}};
constexpr FieldSchema SceneMultiply[] = {
    param(Int, "count", {.unit = "copies", .min = 0, .max = kMaxSceneMultiplyCount, .byDefault = {1}, .meaning = "copies drawn; below 1 draws nothing"}),
    param(Vector3Float, "translation", {.meaning = "move of each step"}),
    param(Vector3Float, "rotation", {.unit = "radians", .meaning = "rotation of each step, Euler angles"}),
    param(Vector3Float, "scale", {.byDefault = {1, 1, 1}, .meaning = "scale of each step; 1 unchanged"}),
};
constexpr ClassDoc DrawStyleDoc{"its scenes drawn with face culling, polygon mode, alpha test and line width",
    {1, kAny, kSceneIn}};
constexpr NamedValue kFaces[] = {{0, "front"}, {1, "back"}, {2, "both"}};
constexpr NamedValue kPolygonModes[] = {{0, "points"}, {1, "lines"}, {2, "filled"}};
// polygonMode must state its default: the implicit 0 is a valid choice, points, so forgetting it
// would pass the checks and draw dots. alphaFunc is different, as 0 is not one of its values and
// the build would stop.
constexpr FieldSchema DrawStyle[] = {
    param(Int, "faces", {.values = kFaces, .meaning = "which faces are drawn, the others culled; others as 0"}),
    param(Int, "polygonMode", {.values = kPolygonModes, .byDefault = {2}, .meaning = "how polygons are drawn"}),
    param(Int, "alphaTest", {.min = 0, .max = 1, .meaning = "non-zero: drop pixels that fail the alpha test"}),
    param(Int, "alphaFunc", {.unit = kGlEnum, .values = kComparisons, .byDefault = {516}, .meaning = "comparison of the alpha test", .onlyWith = "alphaTest"}),
    param(Float, "alphaRef", {.min = 0, .max = 1, .meaning = "reference of the alpha test", .onlyWith = "alphaTest"}),
    param(Float, "lineWidth", {.unit = "pixels", .byDefault = {1}, .meaning = "width of lines"}),
};
constexpr ClassDoc PointLightDoc{"a fixed-function light at the local origin for everything drawn",
    {0, kAny, kSceneIn}};
// These six fields also open SpotLight's record through joined. Adding, removing or moving one
// here changes the layout of both classes.
constexpr FieldSchema PointLight[] = {
    param(Color, "ambient", {.unit = kRgba, .meaning = "ambient light, times intensity.x"}),
    param(Color, "diffuse", {.unit = kRgba, .byDefault = {255, 255, 255, 255}, .meaning = "direct light, times intensity.y"}),
    param(Color, "specular", {.unit = kRgba, .meaning = "highlight light, times intensity.z"}),
    param(Vector3Float, "intensity", {.byDefault = {1, 1, 1}, .meaning = "scales of ambient, diffuse and specular, not of their alpha"}),
    param(Vector3Float, "attenuation", {.byDefault = {1, 0, 0}, .meaning = "constant, linear and quadratic fall-off with distance"}),
    param(Int, "enabled", {.min = 0, .max = 1, .byDefault = {1}, .meaning = "0: the light is off but still counts as a light"}),
};
// The mask allows scenes and render nodes in whatever order, and no positions are listed, so the
// RenderTarget has no fixed place. The record is PointLight's six fields and four more, ten in
// total.
constexpr ClassDoc SpotLightDoc{"a point light narrowed to a cone, optionally casting a shadow",
    {0, kAny, kSceneIn | kRenderIn, "scenes, and a RenderTarget that holds the shadow map"}};
// A point light's fields, then its cone and shadow.
constexpr auto SpotLight = joined(PointLight, {
    param(Vector3Float, "direction", {.byDefault = {0, 0, -1}, .meaning = "axis of the cone, in the light's own space"}),
    param(Float, "cutoff", {.unit = "degrees", .min = 0, .max = 90, .byDefault = {45}, .meaning = "half the cone's opening"}),
    param(Float, "exponent", {.min = 0, .max = 128, .meaning = "fall-off towards the cone's edge"}),
    param(Int, "shadow", {.min = 0, .max = 1, .meaning = "non-zero: cast a shadow into the RenderTarget child"}),
});
constexpr ClassDoc ZBufferDoc{"its scene drawn with a depth test and depth writes set",
    {1, 1, kSceneIn}};
constexpr NamedValue kDepthModes[] = {{0, "test and write"}, {1, "test only"}, {2, "no test"}};
// An omitted default for depthMode is 0, test and write, and depthFunc starts at GL_LESS, the
// comparison that GL itself starts with.
constexpr FieldSchema ZBuffer[] = {
    param(Int, "depthMode", {.values = kDepthModes, .meaning = "what the depth buffer does; other modes leave it as it was"}),
    param(Int, "depthFunc", {.unit = kGlEnum, .values = kComparisons, .byDefault = {513}, .meaning = "comparison of the depth test"}),
};
constexpr ClassDoc SceneDustParticlesDoc{"camera-facing dust sprites filling a box round the viewer, swaying, pushed by a shock wave",
    {1, 1, kRenderIn, "the sprite atlas: rows are variants, columns blur levels"}};
// seed starts at 1 and not at the usual 0, because 0 would put the particles on top of each other
// with the same size and variant. The shock wave's fields stay at 0, so a new node shows sway and
// shock only once they are set.
constexpr FieldSchema SceneDustParticles[] = {
    param(Int, "particleCount", {.unit = "sprites", .min = 0, .max = kMaxDustParticles, .byDefault = {256}, .meaning = "number of particles"}),
    param(Int, "seed", {.byDefault = {1}, .meaning = "picks positions, sizes and variants; 0 gives every particle the same ones"}),
    param(Float, "gridSize", {.byDefault = {10}, .meaning = "edge of the box the particles wrap round"}),
    param(Vector2Float, "sizeRange", {.byDefault = {0.05, 0.1}, .meaning = "smallest and largest sprite"}),
    param(Vector3Float, "offset", {.meaning = "shift of the whole field"}),
    param(Float, "focusDistance", {.unit = "clip-space depth", .meaning = "depth of the sharpest sprites"}),
    param(Float, "focusRange", {.unit = "clip-space depth", .byDefault = {1}, .meaning = "distance over which sprites blur fully"}),
    param(Vector2Int, "textureCells", {.unit = "cells", .byDefault = {1, 1}, .meaning = "atlas rows (variants), columns (blur levels)"}),
    param(Vector3Float, "waveOffset", {.meaning = "phase of the sway"}),
    param(Vector3Float, "waveFrequency", {.meaning = "multiplies the phase"}),
    param(Vector3Float, "waveAmplitude", {.meaning = "sway per axis"}),
    param(Vector3Float, "waveCenter", {.meaning = "centre of the shock wave"}),
    param(Float, "waveCenterDist", {.meaning = "radius of the shock front"}),
    param(Float, "waveThickness", {.meaning = "thickness of the shock shell"}),
    param(Float, "waveIntensity", {.meaning = "largest push of the shock"}),
};
// Takes the shared list whole: place 0 must be a scene, places 1 and 2 render nodes.
constexpr ClassDoc SceneNormalMapperDoc{"its scene lit per pixel with a colour map and a normal map with parallax",
    {3, 3, kSceneIn | kRenderIn, "the scene, the colour map, the normal map (height in alpha)",
     kSceneThenRender}};
constexpr FieldSchema SceneNormalMapper[] = {
    param(Float, "parallaxScale", {.meaning = "depth of the parallax shift; 0 none"}),
    param(Float, "vertexColorIntensity", {.meaning = "above 0: the colour is tinted by vertex colours times this"}),
};

// Render: targets, post effects and compositing.
constexpr ClassDoc Layer2DDoc{"a render node's picture drawn as a placed, scaled, rotated, tinted and blended rectangle",
    {1, 1, kRenderIn}};
// The blend factors have no onlyWith, in contrast to Material's, because the class has no field
// that switches blending. The defaults are the usual alpha blend, GL_SRC_ALPHA with
// GL_ONE_MINUS_SRC_ALPHA.
constexpr FieldSchema Layer2D[] = {
    param(Vector2Float, "position", {.unit = "target sizes", .meaning = "offset of the layer; also the pivot of rotation"}),
    param(Vector2Float, "anchor", {.unit = "layer sizes", .meaning = "subtracted from position"}),
    param(Vector2Float, "scale", {.byDefault = {1, 1}, .meaning = "scale of width and height"}),
    param(Float, "rotation", {.unit = "degrees", .meaning = "turn about position"}),
    param(Color, "color", {.unit = kRgba, .byDefault = {255, 255, 255, 255}, .meaning = "multiplies the picture"}),
    param(Int, "srcRgbFactor", {.unit = kGlEnum, .values = kBlendFactors, .byDefault = {770}, .meaning = "source factor of colour"}),
    param(Int, "srcAlphaFactor", {.unit = kGlEnum, .values = kBlendFactors, .byDefault = {770}, .meaning = "source factor of alpha"}),
    param(Int, "dstRgbFactor", {.unit = kGlEnum, .values = kBlendFactors, .byDefault = {771}, .meaning = "destination factor of colour"}),
    param(Int, "dstAlphaFactor", {.unit = kGlEnum, .values = kBlendFactors, .byDefault = {771}, .meaning = "destination factor of alpha"}),
    param(Int, "fitWidth", {.min = 0, .max = 1, .meaning = "non-zero: as wide as the target; 0: keep the picture's aspect"}),
    param(Int, "unused", {.meaning = "read and ignored"}),
};
constexpr ClassDoc BitmapToRenderDoc{"a bitmap uploaded as a texture",
    {0, 1, kBitmapIn, "the bitmap; without it the texture is dropped"}};
constexpr NamedValue kMagFilters[] = {{9728, "GL_NEAREST"}, {9729, "GL_LINEAR"}};
// A longer list than for magnification, because the four mipmap filters are valid for minification
// alone in GL. That is why the two filter fields cannot share one list.
constexpr NamedValue kMinFilters[] = {
    {9728, "GL_NEAREST"}, {9729, "GL_LINEAR"}, {9984, "GL_NEAREST_MIPMAP_NEAREST"}, {9985, "GL_LINEAR_MIPMAP_NEAREST"},
    {9986, "GL_NEAREST_MIPMAP_LINEAR"}, {9987, "GL_LINEAR_MIPMAP_LINEAR"},
};
// minFilter is tied to mipmaps through onlyWith. Its default, trilinear filtering, therefore says
// nothing about a texture with mipmaps off, where magFilter serves for both directions.
constexpr FieldSchema BitmapToRender[] = {
    param(Int, "magFilter", {.unit = kGlEnum, .values = kMagFilters, .byDefault = {9729}, .meaning = "magnification filter; also minification without mipmaps"}),
    param(Int, "mipmaps", {.min = 0, .max = 1, .meaning = "non-zero: build mipmaps and use minFilter"}),
    param(Int, "minFilter", {.unit = kGlEnum, .values = kMinFilters, .byDefault = {9987}, .meaning = "minification filter with mipmaps", .onlyWith = "mipmaps"}),
};
constexpr ClassDoc RenderRadialBlurDoc{"its input blurred along the lines away from a centre (light rays)",
    {1, 1, kRenderIn}};
constexpr FieldSchema RenderRadialBlur[] = {
    param(Float, "glowFactor", {.byDefault = {1}, .meaning = "brightness of the result; 1 unchanged"}),
    param(Int, "texelCount", {.unit = "texels", .min = 1, .byDefault = {256}, .meaning = "the step is 1/texelCount of the picture"}),
    param(Vector2Float, "center", {.unit = "texture coordinates", .byDefault = {0.5, 0.5}, .meaning = "where the rays come from: (0, 0) one corner of the picture, (1, 1) the other"}),
    param(Float, "scale", {.byDefault = {1}, .meaning = "length of the rays"}),
    param(Float, "bias", {.meaning = "shift of the samples along the rays"}),
};
constexpr ClassDoc fxDetectEdgesSobelDoc{"the edges of its input (Sobel magnitude)",
    {1, 1, kRenderIn}};
constexpr FieldSchema fxDetectEdgesSobel[] = {
    param(Float, "intens", {.byDefault = {1}, .meaning = "brightness of the edges"}),
    param(Float, "rx", {.unit = "1/100 texture", .byDefault = {0.1}, .meaning = "distance between the samples"}),
};
constexpr ClassDoc DepthOfFieldDoc{"a sharp picture blended into a blurred one by distance from a focus depth",
    {2, 2, kRenderIn, "the sharp picture with depth (a RenderTarget, or a RenderMerge that draws into one), then the blurred one"}};
// clipPlanes defaults to the same (0.1, 100) as Camera's nearPlane and farPlane. The two are
// separate values, so when a camera uses other planes this field has to be given the same ones, or
// distances read from depth come out wrong.
constexpr FieldSchema DepthOfField[] = {
    param(Float, "focusDistance", {.byDefault = {5}, .meaning = "distance that stays sharp"}),
    param(Float, "focusRange", {.byDefault = {1}, .meaning = "distance from focus at which the picture is fully blurred"}),
    param(Vector2Float, "clipPlanes", {.byDefault = {0.1, 100}, .meaning = "the camera's near and far planes, to read depth as distance"}),
};
constexpr ClassDoc RenderTargetDoc{"where drawing goes: the window or an off-screen texture, cleared first",
    kNoInputs};
constexpr NamedValue kTargetModes[] = {{0, "the window"}, {1, "an off-screen texture"}};
constexpr NamedValue kSampleCounts[] = {{0, "none"}, {2, "two per pixel"}, {4, "four per pixel"}};
// The implicit zeros make a coherent default: the window as target, no texture size, no
// multisampling and nothing cleared. Width and height may be 0 for that reason, whereas fxResize,
// which needs a texture, starts at 1.
constexpr FieldSchema RenderTarget[] = {
    param(Int, "mode", {.values = kTargetModes, .meaning = "where it draws"}),
    param(Int, "width", {.unit = "pixels", .min = 0, .max = kMaxTextureSide, .meaning = "texture width; 0 makes no texture, as the window (mode 0) needs none"}),
    param(Int, "height", {.unit = "pixels", .min = 0, .max = kMaxTextureSide, .meaning = "texture height; 0 makes no texture, as the window (mode 0) needs none"}),
    param(Int, "samples", {.values = kSampleCounts, .meaning = "multisampling of the texture; link it to the samples binding"}),
    param(Int, "linearFilter", {.min = 0, .max = 1, .meaning = "non-zero: linear filtering of a multisampled texture"}),
    param(Int, "clearFlags", {.unit = "bits", .min = 0, .max = 3, .meaning = "1 clear the colour, 2 clear the depth"}),
    param(Color, "clearColor", {.unit = kRgba, .meaning = "colour it clears to"}),
};
constexpr ClassDoc fxPS2BlurDoc{"its input blurred, a horizontal then a vertical pass of 19 taps",
    {1, 1, kRenderIn}};
constexpr FieldSchema fxPS2Blur[] = {
    param(Float, "glowFactor", {.byDefault = {1}, .meaning = "brightness of each pass; 1 unchanged"}),
    param(Int, "texelCount", {.unit = "texels", .min = 1, .byDefault = {256}, .meaning = "the step is 1/texelCount of the picture"}),
};
constexpr ClassDoc fxResizeDoc{"its input copied into a texture of another size",
    {1, 1, kRenderIn}};
constexpr FieldSchema fxResize[] = {
    param(Int, "width", {.unit = "pixels", .min = 1, .max = kMaxTextureSide, .byDefault = {256}, .meaning = "output width"}),
    param(Int, "height", {.unit = "pixels", .min = 1, .max = kMaxTextureSide, .byDefault = {256}, .meaning = "output height"}),
};
constexpr ClassDoc ChannelMixerDoc{"each channel of its input a weighted sum of all four, plus an offset",
    {1, 1, kRenderIn}};
// The four default rows form the identity matrix and add is zero, so the channels come out as they
// went in. Left implicit, the rows would be zeros and the picture black and transparent.
constexpr FieldSchema ChannelMixer[] = {
    param(Vector4Float, "mulR", {.byDefault = {1, 0, 0, 0}, .meaning = "red out = dot(rgba in, mulR) + add.x"}),
    param(Vector4Float, "mulG", {.byDefault = {0, 1, 0, 0}, .meaning = "green out = dot(rgba in, mulG) + add.y"}),
    param(Vector4Float, "mulB", {.byDefault = {0, 0, 1, 0}, .meaning = "blue out = dot(rgba in, mulB) + add.z"}),
    param(Vector4Float, "mulA", {.byDefault = {0, 0, 0, 1}, .meaning = "alpha out = dot(rgba in, mulA) + add.w"}),
    param(Vector4Float, "add", {.unit = "0-1 per channel", .meaning = "offset per channel"}),
};
constexpr ClassDoc SceneToRenderDoc{"a scene drawn into whatever target is current",
    {1, 1, kSceneIn}};
constexpr std::span<const FieldSchema> SceneToRender{};
constexpr ClassDoc RenderMergeDoc{"its inputs drawn in turn into a RenderTarget, made current for them",
    {2, kAny, kRenderIn, "the RenderTarget, then what to draw, in order"}};
constexpr std::span<const FieldSchema> RenderMerge{};
constexpr ClassDoc RenderExtractTextureFIFODoc{"an earlier frame from a RenderTextureFIFO",
    {1, 1, kRenderIn, "a RenderTextureFIFO"}};
constexpr FieldSchema RenderExtractTextureFIFO[] = {
    param(Int, "delay", {.unit = "frames", .meaning = "0 the newest frame, 1 the one before ...; past the oldest gives the oldest"}),
};
constexpr ClassDoc RenderTextureFIFODoc{"keeps the last frames of its input's picture",
    {1, 1, kRenderIn}};
constexpr FieldSchema RenderTextureFIFO[] = {
    param(Int, "length", {.unit = "frames", .min = 1, .max = kMaxTextureFifoLength, .byDefault = {1}, .meaning = "frames kept"}),
};

// Spline: curve generators and modifiers.
constexpr ClassDoc SplineNoiseDoc{"a B-spline through random points laid out along a direction",
    kNoInputs};
// order is one more than the degree, so the default of 4 is a cubic curve. The points advance by
// spacing along direction before they are displaced, so with the defaults the eight of them lie 1
// apart along x, each moved by up to 1 per axis.
constexpr FieldSchema SplineNoise[] = {
    param(Int, "order", {.min = 1, .max = kMaxSplineOrder, .byDefault = {4}, .meaning = "degree + 1: 1 steps, 2 straight lines, 4 cubic; below 1 no curve, above the largest as it"}),
    param(Float, "knotOffset", {.unit = "spline parameter", .meaning = "parameter of the first knot"}),
    param(Vector3Float, "direction", {.byDefault = {1, 0, 0}, .meaning = "axis the points are laid along"}),
    param(Float, "spacing", {.byDefault = {1}, .meaning = "distance between points along the axis"}),
    param(Vector3Float, "amplitude", {.byDefault = {1, 1, 1}, .meaning = "largest random displacement per axis"}),
    param(Int, "seed", {.meaning = "picks the displacements"}),
    param(Int, "pointCount", {.unit = "points", .min = 0, .max = kMaxSplinePoints, .byDefault = {8}, .meaning = "control points"}),
};
constexpr ClassDoc SplineCacheDoc{"its input over a parameter range, as a piecewise-linear copy filled as it is read",
    {1, 1, kSplineIn}};
constexpr FieldSchema SplineCache[] = {
    param(Float, "start", {.unit = "spline parameter", .meaning = "first parameter kept"}),
    param(Float, "length", {.unit = "spline parameter", .byDefault = {1}, .meaning = "parameter range kept; below 0.001 gives the origin"}),
    param(Int, "segments", {.unit = "pieces", .min = 1, .max = kMaxSplineCacheSegments, .byDefault = {64}, .meaning = "straight pieces; below 1 no curve"}),
};
constexpr ClassDoc SplineTransformDoc{"its input moved, rotated and scaled, with its parameter remapped",
    {1, 1, kSplineIn}};
// The fourth components act on the parameter and not on the point. That is why scale needs 1 in
// its w too: a default of three numbers would leave w at 0 and collapse the curve to one parameter
// value.
constexpr FieldSchema SplineTransform[] = {
    param(Vector4Float, "translation", {.meaning = "xyz: move; w: added to the parameter"}),
    param(Vector3Float, "rotation", {.unit = "radians", .meaning = "Euler angles about x, y, z"}),
    param(Vector4Float, "scale", {.byDefault = {1, 1, 1, 1}, .meaning = "xyz: scale per axis; w: multiplies the parameter"}),
};
constexpr ClassDoc SplineSmoothDoc{"its input averaged over neighbouring parameters",
    {1, 1, kSplineIn}};
// The samples span (sampleCount - 1) * sampleSpacing, which is 4 * 0.1 = 0.4 with the defaults.
constexpr FieldSchema SplineSmooth[] = {
    param(Int, "sampleCount", {.unit = "samples", .min = 1, .max = kMaxSplineSmoothSamples, .byDefault = {5}, .meaning = "samples averaged; below 1 no curve"}),
    param(Float, "sampleSpacing", {.unit = "spline parameter", .byDefault = {0.1}, .meaning = "distance between samples"}),
};
constexpr ClassDoc SplineAddDoc{"the sum of its splines",
    {0, kAny, kSplineIn}};
constexpr std::span<const FieldSchema> SplineAdd{};
constexpr ClassDoc SplineLineDoc{"a straight line: origin + direction * t",
    kNoInputs};
constexpr FieldSchema SplineLine[] = {
    param(Vector3Float, "origin", {.meaning = "point at t = 0"}),
    param(Vector3Float, "direction", {.byDefault = {1, 0, 0}, .meaning = "change per unit of t"}),
};

// clang-format on

}  // namespace fields

// Every graph node class, indexed by type id - kFirstTypeId.
constexpr ClassSchema kClasses[] = {
#define QF_CLASS(id, Name, InFamily) \
    {type_id::Name, #Name, Family::InFamily, fields::Name, fields::Name##Doc},
#include "core/class_list.h"
};

// Each QF_CLASS line pastes the class name into fields::Name and fields::NameDoc, so a class in
// the list without either does not compile. findClass subtracts kFirstTypeId to get an index, so
// the list has to stay in id order without gaps; this assertion holds the number of entries to the
// expected count.
static_assert(std::size(kClasses) == kClassCount);

// Compares every pair once, with the second index starting after the first. The cost is quadratic,
// but it is paid by the compiler and not at run time.
constexpr bool namesUnique() {
    for (size_t i = 0; i < std::size(kClasses); ++i) {
        for (size_t j = i + 1; j < std::size(kClasses); ++j) {
            // The name is wrapped in a string_view so that the text is compared; two const char
            // pointers would be compared by address. findClassByName stops at its first match, so
            // a second class with the same name could not be reached.
            if (std::string_view(kClasses[i].name) == kClasses[j].name) return false;
        }
        // Uniqueness is per class: seed and width appear in several classes, but twice in one
        // class would make a field name ambiguous.
        const auto& fields = kClasses[i].fields;
        for (size_t a = 0; a < fields.size(); ++a) {
            for (size_t b = a + 1; b < fields.size(); ++b) {
                if (std::string_view(fields[a].name) == fields[b].name) return false;
            }
        }
    }
    return true;
}
static_assert(namesUnique(), "class names, and field names within a class, must be unique");

// A pixel block takes its size from the two raw int32 fields just before it.
constexpr bool pixelBlocksSized() {
    for (const ClassSchema& cls : kClasses) {
        for (size_t i = 0; i < cls.fields.size(); ++i) {
            if (cls.fields[i].kind != FieldKind::PixelBlock) continue;
            // The test of i comes first and guards the two reads after it: i is unsigned, so i - 2
            // for a block in place 0 or 1 would wrap to a huge index. In ExternalBitmapRAW the
            // block is at 2 and the entries at 0 and 1 are checked.
            if (i < 2 || cls.fields[i - 2].kind != FieldKind::Int32 ||
                cls.fields[i - 1].kind != FieldKind::Int32) {
                return false;
            }
        }
    }
    return true;
}
static_assert(pixelBlocksSized(), "a pixel block must follow its width and height");

// Limits that can be met, on numbers; named values on Int parameters only, each once.
constexpr bool limitsConsistent() {
    for (const ClassSchema& cls : kClasses) {
        for (const FieldSchema& f : cls.fields) {
            // Color is left out although it is made of numbers, since its channels already have
            // the fixed range of a byte. The kind is tested before param, which has no meaning on
            // fields that are not parameters.
            const bool numeric = f.kind == FieldKind::Int32 ||
                                 (f.kind == FieldKind::Parameter && f.param != ParamKind::Color);
            // One finite end is enough to count as limited; min and max start out as -kUnlimited
            // and kUnlimited when a field does not set them.
            const bool limited = f.doc.min != -kUnlimited || f.doc.max != kUnlimited;
            // A minimum equal to the maximum passes, as one value still meets it.
            if (limited && (!numeric || f.doc.min > f.doc.max)) return false;
            if (f.doc.values.empty()) continue;
            // Limits and named values exclude each other. rangeText relies on this: it prints the
            // names and returns, and limits beside them would be lost without a word.
            if (limited || f.kind != FieldKind::Parameter || f.param != ParamKind::Int)
                return false;
            // Two names for one number would leave the reference ambiguous, so the pairs are
            // compared by value; repeated names are not looked for.
            for (size_t a = 0; a < f.doc.values.size(); ++a) {
                for (size_t b = a + 1; b < f.doc.values.size(); ++b) {
                    if (f.doc.values[a].value == f.doc.values[b].value) return false;
                }
            }
        }
    }
    return true;
}
static_assert(limitsConsistent(), "a field's limits must be met by numbers, its values unique");

// Defaults that are values the field takes: within its limits, one of its named values, whole
// numbers for the integer kinds, bytes for colours, and none for fields other than parameters.
constexpr bool defaultValid(const FieldSchema& f) {
    const std::array<double, 4>& v = f.doc.byDefault;
    // Strings, pixel blocks and raw integers must leave byDefault untouched. fieldDefault would
    // ignore a number there, so an author who set one is told at build time.
    if (f.kind != FieldKind::Parameter) return v == std::array<double, 4>{};
    // isIntegerKind is asked about the parameter kind and Color is added by hand; defaultConstant
    // uses the same pair of tests, and both must agree on which kinds are stored unscaled.
    const bool integers = isIntegerKind(f.param) || f.param == ParamKind::Color;
    for (size_t i = 0; i < 4; ++i) {
        // byDefault has room for four numbers whatever the kind. Those past the kind's own
        // components must be 0, which catches a default with too many numbers, such as three for a
        // Vector2Int.
        if (i >= size_t(componentCount(f.param))) {
            if (v[i] != 0) return false;
            continue;
        }
        // The cast drops the fraction, so a whole number survives the round trip and 4.5 comes
        // back as 4 and fails. The 64-bit type leaves ample room for 2147483647.
        if (integers && v[i] != double(static_cast<int64_t>(v[i]))) return false;
        if (f.param == ParamKind::Color && (v[i] < 0 || v[i] > 255)) return false;
        // Each component is held to the same limits, so one bad component of a vector is enough to
        // fail. Without limits the comparison passes.
        if (v[i] < f.doc.min || v[i] > f.doc.max) return false;
        // Keeps the scaled value within int32 with a wide margin: defaultConstant multiplies
        // floats by 1024, and -8192 * 1024 is -8388608. The lower end is allowed and the upper end
        // is not.
        if (!integers && (v[i] < -8192 || v[i] >= 8192)) return false;
        // Starts out true when the field has no named values, so the loop then has nothing to
        // prove. Otherwise one match is needed, and an omitted default of 0 passes only if 0 is
        // itself a named value.
        bool named = f.doc.values.empty();
        for (const NamedValue& n : f.doc.values) named |= n.value == v[i];
        if (!named) return false;
    }
    return true;
}
constexpr bool defaultsValid() {
    for (const ClassSchema& cls : kClasses) {
        for (const FieldSchema& f : cls.fields) {
            if (!defaultValid(f)) return false;
        }
    }
    return true;
}
static_assert(defaultsValid(), "a field's default must be a value the field takes");

// A field read only while another is non-zero names an Int parameter of its class.
constexpr bool switchesExist() {
    for (const ClassSchema& cls : kClasses) {
        for (const FieldSchema& f : cls.fields) {
            // A null onlyWith means that the field does not depend on a switch, so there is
            // nothing to look up.
            if (!f.doc.onlyWith) continue;
            bool found = false;
            for (const FieldSchema& s : cls.fields) {
                // Kind, parameter kind and name must agree on the same entry. A raw int32 field
                // with the right name does not count, nor does a Float parameter. The names are
                // compared as text, as in namesUnique.
                found |= s.kind == FieldKind::Parameter && s.param == ParamKind::Int &&
                         std::string_view(s.name) == f.doc.onlyWith;
            }
            if (!found) return false;
        }
    }
    return true;
}
static_assert(switchesExist(), "a field's switch must be an Int parameter of its class");

// An input count range that can be met, families named exactly when inputs are taken, and the
// families by place among them.
constexpr bool inputsConsistent() {
    for (const ClassSchema& cls : kClasses) {
        const InputsDoc& in = cls.doc.inputs;
        // The comparison with the minimum is skipped for an open count, because kAnyInputCount is
        // a marker and not a number of inputs.
        if (in.min < 0 || (in.max != kAnyInputCount && in.max < in.min)) return false;
        // Both sides are truth values, so this fails when just one of them is true: a class that
        // takes inputs without naming families, or names families and takes none.
        if ((in.max == 0) != (in.families == 0)) return false;
        if (in.max != kAnyInputCount && in.positions.size() > size_t(in.max)) return false;
        for (uint8_t f : in.positions) {
            // A subset test: masking a position with the class's families must not remove a bit.
            // SetTexture allows scene and render, so its positions pass, while a spline bit in one
            // of them would vanish and fail the build.
            if ((f & in.families) != f) return false;
        }
    }
    return true;
}
static_assert(inputsConsistent(), "a class's inputs need a valid count range and their families");

}  // namespace

// The span views a constant with static storage, so it and pointers to its entries stay valid for
// the whole run. Entries come in the order of class_list.h.
std::span<const ClassSchema> allClasses() {
    return kClasses;
}

// Constant time, since a type id is an offset into the table. Returns null for an id outside the
// range, so a caller with an id from a file has to test the result.
const ClassSchema* findClass(int32_t typeId) {
    // Both ends are checked before the subtraction, so a negative or too large id never becomes an
    // index. kLastTypeId itself is a valid id.
    if (typeId < kFirstTypeId || typeId > kLastTypeId) return nullptr;
    return &kClasses[typeId - kFirstTypeId];
}

// A linear scan with an exact, case-sensitive match. It returns null when no class has the name,
// an empty one included, and points into the same table as findClass, so the two give the same
// address for the same class.
const ClassSchema* findClassByName(std::string_view name) {
    for (const ClassSchema& cls : kClasses) {
        if (name == cls.name) return &cls;
    }
    return nullptr;
}

// The switch has no default label, which lets compilers warn when a new Family is left out here.
// The return after it covers a value that matches no enumerator, such as an integer cast to
// Family.
const char* familyName(Family family) {
    switch (family) {
        case Family::Scalar:
            return "scalar";
        case Family::Array:
            return "array";
        case Family::Bitmap:
            return "bitmap";
        case Family::Mesh:
            return "mesh";
        case Family::Scene:
            return "scene";
        case Family::Render:
            return "render";
        case Family::Spline:
            return "spline";
    }
    return "unknown";
}

std::span<const Family> allFamilies() {
    // Static, because the returned span refers to the array after the function has ended; an
    // ordinary local would be gone. The list is written by hand, so a new Family has to be added
    // here as well as in familyName.
    static constexpr Family kFamilies[] = {Family::Scalar, Family::Array, Family::Bitmap,
                                           Family::Mesh,   Family::Scene, Family::Render,
                                           Family::Spline};
    return kFamilies;
}

namespace {

// A limit or a default as the reference writes it: whole numbers without a point.
std::string numberText(double v) {
    char text[32];
    // %g drops trailing zeros and the point, so 16.0 becomes 16 and 0.25 stays 0.25. Ten digits
    // are just enough for 2147483647, the open end of the ranges, which fewer would turn into an
    // exponent.
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

}  // namespace

// The text depends on the field's kind first. The class is needed for raw integers alone, whose
// wording changes with the presence of a pixel block elsewhere in the record.
std::string fieldDefault(const ClassSchema& schema, const FieldSchema& field) {
    switch (field.kind) {
        case FieldKind::Parameter: {
            const std::array<double, 4>& v = field.doc.byDefault;
            if (field.param == ParamKind::Color) {
                char text[16];
                // Two hex digits per channel with the quotes included: Material's diffuse gives
                // "#ccccccff" for 204, 204, 204, 255. That is 11 characters and the terminator,
                // which fits in 16 because defaultValid has held each channel to a byte.
                std::snprintf(text, sizeof text, "\"#%02x%02x%02x%02x\"", int(v[0]), int(v[1]),
                              int(v[2]), int(v[3]));
                return text;
            }
            const int components = componentCount(field.param);
            // A single component is written bare. Two or more become a bracketed list, so Torus's
            // segments read [32, 16].
            if (components == 1) return numberText(v[0]);
            std::string list = "[" + numberText(v[0]);
            for (int i = 1; i < components; ++i) list += ", " + numberText(v[size_t(i)]);
            return list + "]";
        }
        case FieldKind::Int32:
            // Looks through the whole class and not just at the next entry, so both the width and
            // the height find the block that follows them.
            for (const FieldSchema& f : schema.fields)
                if (f.kind == FieldKind::PixelBlock) return "the PNG's";
            return "required";
        case FieldKind::String:
            return "\"\"";
        case FieldKind::PixelBlock:
            return "none";
    }
    return "";
}

// Expects a parameter: it reads param without testing the field's kind. The result has one integer
// per component, so a Float gives one and a Color gives four, one for each channel.
std::vector<int32_t> defaultConstant(const FieldSchema& field) {
    std::vector<int32_t> constant;
    for (int i = 0; i < componentCount(field.param); ++i) {
        const double v = field.doc.byDefault[size_t(i)];
        // Integers and colour channels go in unscaled. Floats become counts of 1/1024, rounded to
        // the nearest: 0.25 is exactly 256, while 1.333 * 1024 = 1364.992 becomes 1365, or about
        // 1.33301 when read back. Truncating instead would give 1364.
        const bool integers = isIntegerKind(field.param) || field.param == ParamKind::Color;
        // As the compiler writes a number: to the nearest 1/1024.
        constant.push_back(static_cast<int32_t>(integers ? v : std::lround(v * 1024.0)));
    }
    return constant;
}

// Tries the most specific wording first: named values, then both limits, then one of them. An
// empty string means that the field has nothing to state, so callers can leave the range out.
std::string rangeText(const FieldSchema& field) {
    const FieldDoc& doc = field.doc;
    std::string text;
    for (const NamedValue& v : doc.values)
        text += (text.empty() ? "" : ", ") + std::to_string(v.value) + " " + v.name;
    // Nothing is lost by returning here, since limitsConsistent forbids limits on a field with
    // named values. Blur's direction, for instance, reads "0 horizontal, 1 vertical, 2 both".
    if (!text.empty()) return text;
    const bool hasMin = doc.min != -kUnlimited, hasMax = doc.max != kUnlimited;
    // Both texts are made even if an end is unlimited; the branches below use one only after its
    // own flag has been tested.
    const std::string low = numberText(doc.min), high = numberText(doc.max);
    const bool integers = field.kind == FieldKind::Int32 || isIntegerKind(field.param);
    if (hasMin && hasMax) {
        // Integer fields with two neighbouring values are mostly switches, and "0 or 1" reads
        // better than a range. A float from 0 to 1, such as DrawStyle's alphaRef, also takes the
        // values between and so is written "0-1".
        if (integers && doc.max == doc.min + 1) return low + " or " + high;
        // A dash after a negative number would be hard to read, so Torus's sweep becomes "-360 to
        // 360" while a channel weight stays "0-255".
        return low + (doc.min < 0 ? " to " : "-") + high;
    }
    if (hasMin) return low + " or more";
    if (hasMax) return "at most " + high;
    return "";
}

// Does not return: it writes the message to stderr and aborts, without unwinding the stack or
// running destructors. It is meant for errors in the program's own tables, not for bad input,
// which a caller should be able to report and survive.
void failSchemaMismatch(const std::string& what) {
    std::fprintf(stderr, "quillfen: %s\n", what.c_str());
    std::abort();
}

// The text matches the enumerator's spelling. As in familyName, the switch has no default label,
// so a new ParamKind can be flagged by the compiler, and the final return covers values outside
// the enum.
const char* paramKindName(ParamKind kind) {
    switch (kind) {
        case ParamKind::Float:
            return "Float";
        case ParamKind::Int:
            return "Int";
        case ParamKind::Color:
            return "Color";
        case ParamKind::Vector2Float:
            return "Vector2Float";
        case ParamKind::Vector2Int:
            return "Vector2Int";
        case ParamKind::Vector3Float:
            return "Vector3Float";
        case ParamKind::Vector3Int:
            return "Vector3Int";
        case ParamKind::Vector4Float:
            return "Vector4Float";
    }
    return "unknown";
}

}  // namespace qf
