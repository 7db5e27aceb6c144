#include "core/operator_schema.h"

#include <array>
#include <cstddef>
#include <iterator>

namespace qf {

namespace {

using enum ParamKind;

constexpr FieldSchema param(ParamKind kind, const char* name) {
    return {FieldKind::Parameter, kind, name};
}
constexpr FieldSchema int32Field(const char* name) {
    return {FieldKind::Int32, {}, name};
}
constexpr FieldSchema stringField(const char* name) {
    return {FieldKind::String, {}, name};
}
constexpr FieldSchema pixelBlock(const char* name) {
    return {FieldKind::PixelBlock, {}, name};
}

// Each class's record fields, named after the class, one field per line in load order.
namespace fields {

// clang-format off

// Parameters that are loaded but read by nothing are named "unused" (numbered when a class
// has more than one), so that the record keeps its length and order.

// Scalar: float nodes, the vector adapters and the math operators. LocalTime, Float2Adapter,
// Float4Adapter, Multiply, Sub and MathInterpolator read nothing.
constexpr FieldSchema Noise[] = {
    param(Vector2Float, "range"),
    param(Int, "seed"),
};
constexpr FieldSchema FloatOperator[] = {
    param(Float, "value"),
};
constexpr FieldSchema Sum[] = {
    param(Vector2Int, "range"),
};
constexpr FieldSchema Clamp[] = {
    param(Float, "min"),
    param(Float, "max"),
};
constexpr FieldSchema SwitchFloat[] = {
    param(Int, "index"),
};
constexpr FieldSchema Threshold[] = {
    param(Float, "threshold"),
};

// Array: music-fed and constant float arrays. ArrayFFT reads nothing.
constexpr FieldSchema ArrayConstant[] = {
    param(Int, "count"),
    param(Float, "value"),
};
constexpr FieldSchema ArrayFIFO[] = {
    param(Int, "length"),
    param(Int, "mode"),
};
constexpr FieldSchema ArrayInterpolationTrigger[] = {
    param(Int, "kind"),
    param(Vector4Float, "a"),
    param(Vector4Float, "b"),
};

// Bitmap: generators, filters and the layer merge. Canvas, CanvasSize and ExternalBitmapRAW
// start with their size; Text has its font family and its text between its parameters.
constexpr FieldSchema Text[] = {
    param(Vector2Int, "position"),
    param(Color, "color"),
    param(Int, "size"),
    stringField("fontFamily"),
    param(Int, "style"),
    param(Int, "hint"),
    param(Vector2Int, "range"),
    stringField("text"),
};
constexpr FieldSchema Canvas[] = {
    int32Field("width"),
    int32Field("height"),
    param(Color, "fill"),
};
constexpr FieldSchema Blur[] = {
    param(Int, "kernel"),
    param(Int, "direction"),
    param(Int, "wrap"),
    param(Int, "radius"),
    param(Int, "strength"),
};
constexpr FieldSchema Rect[] = {
    param(Vector2Int, "position"),
    param(Vector2Int, "size"),
    param(Color, "color"),
};
constexpr FieldSchema Gradient[] = {
    param(Int, "mode"),
    param(Vector2Int, "pointA"),
    param(Vector2Int, "pointB"),
    param(Color, "colorA"),
    param(Color, "curve"),
    param(Color, "colorB"),
};
constexpr FieldSchema AdjustLevel2D[] = {
    param(Color, "inLow"),
    param(Color, "inHigh"),
    param(Color, "gamma"),
    param(Color, "outLow"),
    param(Color, "outHigh"),
};
constexpr FieldSchema CanvasSize[] = {
    int32Field("width"),
    int32Field("height"),
    param(Int, "alignX"),
    param(Int, "alignY"),
    param(Int, "tile"),
    param(Color, "background"),
};
constexpr FieldSchema Transform2D[] = {
    param(Vector2Int, "offset"),
    param(Int, "rotation"),
    param(Vector2Int, "zoom"),
    param(Vector2Int, "center"),
};
constexpr FieldSchema Merge[] = {
    param(Int, "blendMode"),
    param(Int, "alphaMode"),
    param(Int, "clamp"),
    param(Color, "colorAbove"),
    param(Color, "colorOther"),
    param(Vector2Int, "offset"),
};
constexpr FieldSchema ExternalBitmapRAW[] = {
    int32Field("width"),
    int32Field("height"),
    pixelBlock("pixels"),
};
constexpr FieldSchema PerlinNoise[] = {
    param(Int, "persistence"),
    param(Int, "unused"),
    param(Int, "octaves"),
    param(Int, "seed"),
    param(Int, "tileable"),
    param(Color, "colorLow"),
    param(Color, "colorHigh"),
};
constexpr FieldSchema NormalMap[] = {
    param(Float, "strength"),
};
constexpr FieldSchema Displace[] = {
    param(Vector2Int, "amount"),
    param(Int, "mode"),
    param(Int, "wrap"),
};
constexpr FieldSchema Radial[] = {
    param(Int, "mode"),
    param(Vector2Int, "center"),
    param(Int, "radius"),
    param(Color, "colorInner"),
    param(Color, "curve"),
    param(Color, "colorOuter"),
};

// Mesh: generators and modifiers. MeshCalcTBNSpace reads nothing.
constexpr FieldSchema Cube[] = {
    param(Vector3Int, "segments"),
    param(Vector3Float, "size"),
};
constexpr FieldSchema MeshExplode[] = {
    param(Int, "seed"),
    param(Float, "amount"),
    param(Float, "unused"),
    param(Vector3Float, "center"),
    param(Float, "baseDistance"),
};
constexpr FieldSchema MeshTransform[] = {
    param(Vector3Float, "translation"),
    param(Vector3Float, "rotation"),
    param(Vector3Float, "scale"),
    param(Vector3Float, "pivot"),
};
constexpr FieldSchema MeshSmoothNormals[] = {
    param(Int, "creaseAngle"),
};
constexpr FieldSchema Torus[] = {
    param(Vector2Int, "segments"),
    param(Vector2Float, "radii"),
    param(Vector2Float, "sweep"),
    param(Vector2Float, "startAngle"),
};
constexpr FieldSchema Plane[] = {
    param(Vector2Int, "segments"),
    param(Vector2Float, "size"),
};

// Scene: structure, GL state, normal mapping, spline deform and particles. SceneAdd reads
// nothing.
constexpr FieldSchema Camera[] = {
    param(Int, "unused1"),
    param(Vector3Float, "eye"),
    param(Vector3Float, "target"),
    param(Float, "roll"),
    param(Vector3Float, "unused2"),
    param(Float, "fieldOfView"),
    param(Vector2Float, "zoom"),
    param(Vector2Float, "lensShift"),
    param(Float, "aspect"),
    param(Int, "clearFlags"),
    param(Color, "clearColor"),
    param(Float, "nearPlane"),
    param(Float, "farPlane"),
    param(Vector3Float, "eyeOffset"),
    param(Vector3Float, "targetOffset"),
};
constexpr FieldSchema SceneTransformUV[] = {
    param(Int, "textureUnit"),
    param(Vector3Float, "translation"),
    param(Vector3Float, "rotation"),
    param(Vector3Float, "scale"),
};
constexpr FieldSchema Fog[] = {
    param(Int, "fogMode"),
    param(Color, "fogColor"),
    param(Float, "density"),
    param(Float, "fogStart"),
    param(Float, "fogEnd"),
};
constexpr FieldSchema Material[] = {
    param(Color, "ambient"),
    param(Color, "diffuse"),
    param(Color, "specular"),
    param(Color, "emission"),
    param(Float, "shininess"),
    param(Int, "colorMaterial"),
    param(Int, "blendSrcRgb"),
    param(Int, "blendSrcAlpha"),
    param(Int, "blendDstRgb"),
    param(Int, "blendDstAlpha"),
    param(Int, "blend"),
};
constexpr FieldSchema SetTexture[] = {
    param(Int, "textureUnit"),
    param(Int, "uvSet"),
    param(Int, "wrapS"),
    param(Int, "wrapT"),
};
constexpr FieldSchema SceneWireDeform[] = {
    param(Vector3Float, "mapAxis"),
    param(Vector3Float, "upAxis"),
    param(Float, "uStart"),
    param(Float, "uLength"),
    param(Int, "resolution"),
    param(Vector2Float, "splineValueRange"),
    param(Float, "tangentDelta"),
    param(Float, "scale"),
    param(Float, "deltaScale"),
    param(Float, "rotation"),
    param(Float, "deltaRotation"),
    param(Float, "deltaOrigin"),
    param(Int, "useGlossMap"),
};
constexpr FieldSchema SceneTransform[] = {
    param(Vector3Float, "translation"),
    param(Vector3Float, "rotation"),
    param(Vector3Float, "scale"),
    param(Vector3Float, "pivot"),
};
constexpr FieldSchema MeshToScene[] = {
    param(Int, "billboard"),
};
constexpr FieldSchema SceneMultiply[] = {
    param(Int, "count"),
    param(Vector3Float, "translation"),
    param(Vector3Float, "rotation"),
    param(Vector3Float, "scale"),
};
constexpr FieldSchema DrawStyle[] = {
    param(Int, "faces"),
    param(Int, "polygonMode"),
    param(Int, "alphaTest"),
    param(Int, "alphaFunc"),
    param(Float, "alphaRef"),
    param(Float, "lineWidth"),
};
constexpr FieldSchema PointLight[] = {
    param(Color, "ambient"),
    param(Color, "diffuse"),
    param(Color, "specular"),
    param(Vector3Float, "intensity"),
    param(Vector3Float, "attenuation"),
    param(Int, "enabled"),
};
// A point light's fields first, then its cone and shadow.
constexpr FieldSchema SpotLight[] = {
    param(Color, "ambient"),
    param(Color, "diffuse"),
    param(Color, "specular"),
    param(Vector3Float, "intensity"),
    param(Vector3Float, "attenuation"),
    param(Int, "enabled"),
    param(Vector3Float, "direction"),
    param(Float, "cutoff"),
    param(Float, "exponent"),
    param(Int, "shadow"),
};
constexpr FieldSchema ZBuffer[] = {
    param(Int, "depthMode"),
    param(Int, "depthFunc"),
};
constexpr FieldSchema SceneDustParticles[] = {
    param(Int, "particleCount"),
    param(Int, "seed"),
    param(Float, "gridSize"),
    param(Vector2Float, "sizeRange"),
    param(Vector3Float, "offset"),
    param(Float, "focusDistance"),
    param(Float, "focusRange"),
    param(Vector2Int, "textureCells"),
    param(Vector3Float, "waveOffset"),
    param(Vector3Float, "waveFrequency"),
    param(Vector3Float, "waveAmplitude"),
    param(Vector3Float, "waveCenter"),
    param(Float, "waveCenterDist"),
    param(Float, "waveThickness"),
    param(Float, "waveIntensity"),
};
constexpr FieldSchema SceneNormalMapper[] = {
    param(Float, "parallaxScale"),
    param(Float, "vertexColorIntensity"),
};

// Render: targets, post effects and compositing. SceneToRender and RenderMerge read nothing.
constexpr FieldSchema Layer2D[] = {
    param(Vector2Float, "position"),
    param(Vector2Float, "anchor"),
    param(Vector2Float, "scale"),
    param(Float, "rotation"),
    param(Color, "color"),
    param(Int, "srcRgbFactor"),
    param(Int, "srcAlphaFactor"),
    param(Int, "dstRgbFactor"),
    param(Int, "dstAlphaFactor"),
    param(Int, "fitWidth"),
    param(Int, "unused"),
};
constexpr FieldSchema BitmapToRender[] = {
    param(Int, "magFilter"),
    param(Int, "mipmaps"),
    param(Int, "minFilter"),
};
constexpr FieldSchema RenderRadialBlur[] = {
    param(Float, "glowFactor"),
    param(Int, "texelCount"),
    param(Vector2Float, "center"),
    param(Float, "scale"),
    param(Float, "bias"),
};
constexpr FieldSchema fxDetectEdgesSobel[] = {
    param(Float, "intens"),
    param(Float, "rx"),
};
constexpr FieldSchema DepthOfField[] = {
    param(Float, "focusDistance"),
    param(Float, "focusRange"),
    param(Vector2Float, "clipPlanes"),
};
constexpr FieldSchema RenderTarget[] = {
    param(Int, "mode"),
    param(Int, "width"),
    param(Int, "height"),
    param(Int, "samples"),
    param(Int, "linearFilter"),
    param(Int, "clearFlags"),
    param(Color, "clearColor"),
};
constexpr FieldSchema fxPS2Blur[] = {
    param(Float, "glowFactor"),
    param(Int, "texelCount"),
};
constexpr FieldSchema fxResize[] = {
    param(Int, "width"),
    param(Int, "height"),
};
constexpr FieldSchema ChannelMixer[] = {
    param(Vector4Float, "mulR"),
    param(Vector4Float, "mulG"),
    param(Vector4Float, "mulB"),
    param(Vector4Float, "mulA"),
    param(Vector4Float, "add"),
};
constexpr FieldSchema RenderExtractTextureFIFO[] = {
    param(Int, "delay"),
};
constexpr FieldSchema RenderTextureFIFO[] = {
    param(Int, "length"),
};

// Spline: curve generators and modifiers. SplineAdd reads nothing.
constexpr FieldSchema SplineNoise[] = {
    param(Int, "order"),
    param(Float, "knotOffset"),
    param(Vector3Float, "direction"),
    param(Float, "spacing"),
    param(Vector3Float, "amplitude"),
    param(Int, "seed"),
    param(Int, "pointCount"),
};
constexpr FieldSchema SplineCache[] = {
    param(Float, "start"),
    param(Float, "length"),
    param(Int, "segments"),
};
constexpr FieldSchema SplineTransform[] = {
    param(Vector4Float, "translation"),
    param(Vector3Float, "rotation"),
    param(Vector4Float, "scale"),
};
constexpr FieldSchema SplineSmooth[] = {
    param(Int, "sampleCount"),
    param(Float, "sampleSpacing"),
};
constexpr FieldSchema SplineLine[] = {
    param(Vector3Float, "origin"),
    param(Vector3Float, "direction"),
};

// clang-format on

// Classes whose record has no fields.
constexpr std::span<const FieldSchema> Float2Adapter{};
constexpr std::span<const FieldSchema> Multiply{};
constexpr std::span<const FieldSchema> LocalTime{};
constexpr std::span<const FieldSchema> SceneToRender{};
constexpr std::span<const FieldSchema> SceneAdd{};
constexpr std::span<const FieldSchema> Float4Adapter{};
constexpr std::span<const FieldSchema> Sub{};
constexpr std::span<const FieldSchema> ArrayFFT{};
constexpr std::span<const FieldSchema> RenderMerge{};
constexpr std::span<const FieldSchema> MeshCalcTBNSpace{};
constexpr std::span<const FieldSchema> MathInterpolator{};
constexpr std::span<const FieldSchema> SplineAdd{};

}  // namespace fields

// Every graph node class, indexed by type id - kFirstTypeId.
constexpr ClassSchema kClasses[] = {
#define QF_CLASS(id, Name, InFamily) {type_id::Name, #Name, Family::InFamily, fields::Name},
#include "core/class_list.h"
};

static_assert(std::size(kClasses) == kClassCount);

constexpr bool namesUnique() {
    for (size_t i = 0; i < std::size(kClasses); ++i) {
        for (size_t j = i + 1; j < std::size(kClasses); ++j) {
            if (std::string_view(kClasses[i].name) == kClasses[j].name) return false;
        }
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
            if (i < 2 || cls.fields[i - 2].kind != FieldKind::Int32 ||
                cls.fields[i - 1].kind != FieldKind::Int32) {
                return false;
            }
        }
    }
    return true;
}
static_assert(pixelBlocksSized(), "a pixel block must follow its width and height");

}  // namespace

std::span<const ClassSchema> allClasses() {
    return kClasses;
}

const ClassSchema* findClass(int32_t typeId) {
    if (typeId < kFirstTypeId || typeId > kLastTypeId) return nullptr;
    return &kClasses[typeId - kFirstTypeId];
}

const ClassSchema* findClassByName(std::string_view name) {
    for (const ClassSchema& cls : kClasses) {
        if (name == cls.name) return &cls;
    }
    return nullptr;
}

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

int componentCount(ParamKind kind) {
    switch (kind) {
        case ParamKind::Float:
        case ParamKind::Int:
            return 1;
        case ParamKind::Vector2Float:
        case ParamKind::Vector2Int:
            return 2;
        case ParamKind::Vector3Float:
        case ParamKind::Vector3Int:
            return 3;
        case ParamKind::Color:
        case ParamKind::Vector4Float:
            return 4;
    }
    return 1;
}

bool isIntegerKind(ParamKind kind) {
    return kind == ParamKind::Int || kind == ParamKind::Vector2Int || kind == ParamKind::Vector3Int;
}

}  // namespace qf
