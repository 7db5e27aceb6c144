#include "core/operator_schema.h"

#include <array>
#include <cstddef>

namespace qf {

namespace {

using enum ParamKind;

constexpr FieldSpec param(ParamKind kind, const char* name) {
    return {FieldKind::Parameter, kind, name};
}
constexpr FieldSpec int32Field(const char* name) {
    return {FieldKind::Int32, {}, name};
}
constexpr FieldSpec stringField(const char* name) {
    return {FieldKind::String, {}, name};
}
constexpr FieldSpec pixelBlock(const char* name) {
    return {FieldKind::PixelBlock, {}, name};
}

// The field lists below are kept one field per line, in load order.
// clang-format off

// Parameters that are loaded but read by nothing are named "unused" (numbered when a class
// has more than one), so that the record keeps its length and order.

// Scalar: float nodes, the vector adapters and the math operators. LocalTime, Float2Adapter,
// Float4Adapter, Multiply, Sub and MathInterpolator read nothing.
constexpr FieldSpec kNoiseFields[] = {
    param(Vector2Float, "range"),
    param(Int, "seed"),
};
constexpr FieldSpec kFloatOperatorFields[] = {
    param(Float, "value"),
};
constexpr FieldSpec kSumFields[] = {
    param(Vector2Int, "range"),
};
constexpr FieldSpec kClampFields[] = {
    param(Float, "min"),
    param(Float, "max"),
};
constexpr FieldSpec kSwitchFloatFields[] = {
    param(Int, "index"),
};
constexpr FieldSpec kThresholdFields[] = {
    param(Float, "threshold"),
};

// Array: music-fed and constant float arrays. ArrayFFT reads nothing.
constexpr FieldSpec kArrayConstantFields[] = {
    param(Int, "count"),
    param(Float, "value"),
};
constexpr FieldSpec kArrayFIFOFields[] = {
    param(Int, "length"),
    param(Int, "mode"),
};
constexpr FieldSpec kArrayInterpolationTriggerFields[] = {
    param(Int, "kind"),
    param(Vector4Float, "a"),
    param(Vector4Float, "b"),
};

// Bitmap: generators, filters and the layer merge. Canvas, CanvasSize and ExternalBitmapRAW
// start with their size; Text has its font family and its text between its parameters.
constexpr FieldSpec kTextFields[] = {
    param(Vector2Int, "position"),
    param(Color, "color"),
    param(Int, "size"),
    stringField("fontFamily"),
    param(Int, "style"),
    param(Int, "hint"),
    param(Vector2Int, "range"),
    stringField("text"),
};
constexpr FieldSpec kCanvasFields[] = {
    int32Field("width"),
    int32Field("height"),
    param(Color, "fill"),
};
constexpr FieldSpec kBlurFields[] = {
    param(Int, "kernel"),
    param(Int, "direction"),
    param(Int, "wrap"),
    param(Int, "radius"),
    param(Int, "strength"),
};
constexpr FieldSpec kRectFields[] = {
    param(Vector2Int, "position"),
    param(Vector2Int, "size"),
    param(Color, "color"),
};
constexpr FieldSpec kGradientFields[] = {
    param(Int, "mode"),
    param(Vector2Int, "pointA"),
    param(Vector2Int, "pointB"),
    param(Color, "colorA"),
    param(Color, "curve"),
    param(Color, "colorB"),
};
constexpr FieldSpec kAdjustLevel2DFields[] = {
    param(Color, "inLow"),
    param(Color, "inHigh"),
    param(Color, "gamma"),
    param(Color, "outLow"),
    param(Color, "outHigh"),
};
constexpr FieldSpec kCanvasSizeFields[] = {
    int32Field("width"),
    int32Field("height"),
    param(Int, "alignX"),
    param(Int, "alignY"),
    param(Int, "tile"),
    param(Color, "background"),
};
constexpr FieldSpec kTransform2DFields[] = {
    param(Vector2Int, "offset"),
    param(Int, "rotation"),
    param(Vector2Int, "zoom"),
    param(Vector2Int, "center"),
};
constexpr FieldSpec kMergeFields[] = {
    param(Int, "blendMode"),
    param(Int, "alphaMode"),
    param(Int, "clamp"),
    param(Color, "colorAbove"),
    param(Color, "colorOther"),
    param(Vector2Int, "offset"),
};
constexpr FieldSpec kExternalBitmapRAWFields[] = {
    int32Field("width"),
    int32Field("height"),
    pixelBlock("pixels"),
};
constexpr FieldSpec kPerlinNoiseFields[] = {
    param(Int, "persistence"),
    param(Int, "unused"),
    param(Int, "octaves"),
    param(Int, "seed"),
    param(Int, "tileable"),
    param(Color, "colorLow"),
    param(Color, "colorHigh"),
};
constexpr FieldSpec kNormalMapFields[] = {
    param(Float, "strength"),
};
constexpr FieldSpec kDisplaceFields[] = {
    param(Vector2Int, "amount"),
    param(Int, "mode"),
    param(Int, "wrap"),
};
constexpr FieldSpec kRadialFields[] = {
    param(Int, "mode"),
    param(Vector2Int, "center"),
    param(Int, "radius"),
    param(Color, "colorInner"),
    param(Color, "curve"),
    param(Color, "colorOuter"),
};

// Mesh: generators and modifiers. MeshCalcTBNSpace reads nothing.
constexpr FieldSpec kCubeFields[] = {
    param(Vector3Int, "segments"),
    param(Vector3Float, "size"),
};
constexpr FieldSpec kMeshExplodeFields[] = {
    param(Int, "seed"),
    param(Float, "amount"),
    param(Float, "unused"),
    param(Vector3Float, "center"),
    param(Float, "baseDistance"),
};
constexpr FieldSpec kMeshTransformFields[] = {
    param(Vector3Float, "translation"),
    param(Vector3Float, "rotation"),
    param(Vector3Float, "scale"),
    param(Vector3Float, "pivot"),
};
constexpr FieldSpec kMeshSmoothNormalsFields[] = {
    param(Int, "creaseAngle"),
};
constexpr FieldSpec kTorusFields[] = {
    param(Vector2Int, "segments"),
    param(Vector2Float, "radii"),
    param(Vector2Float, "sweep"),
    param(Vector2Float, "startAngle"),
};
constexpr FieldSpec kPlaneFields[] = {
    param(Vector2Int, "segments"),
    param(Vector2Float, "size"),
};

// Scene: structure, GL state, normal mapping, spline deform and particles. SceneAdd reads
// nothing.
constexpr FieldSpec kCameraFields[] = {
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
constexpr FieldSpec kSceneTransformUVFields[] = {
    param(Int, "textureUnit"),
    param(Vector3Float, "translation"),
    param(Vector3Float, "rotation"),
    param(Vector3Float, "scale"),
};
constexpr FieldSpec kFogFields[] = {
    param(Int, "fogMode"),
    param(Color, "fogColor"),
    param(Float, "density"),
    param(Float, "fogStart"),
    param(Float, "fogEnd"),
};
constexpr FieldSpec kMaterialFields[] = {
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
constexpr FieldSpec kSetTextureFields[] = {
    param(Int, "textureUnit"),
    param(Int, "uvSet"),
    param(Int, "wrapS"),
    param(Int, "wrapT"),
};
constexpr FieldSpec kSceneWireDeformFields[] = {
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
constexpr FieldSpec kSceneTransformFields[] = {
    param(Vector3Float, "translation"),
    param(Vector3Float, "rotation"),
    param(Vector3Float, "scale"),
    param(Vector3Float, "pivot"),
};
constexpr FieldSpec kMeshToSceneFields[] = {
    param(Int, "billboard"),
};
constexpr FieldSpec kSceneMultiplyFields[] = {
    param(Int, "count"),
    param(Vector3Float, "translation"),
    param(Vector3Float, "rotation"),
    param(Vector3Float, "scale"),
};
constexpr FieldSpec kDrawStyleFields[] = {
    param(Int, "faces"),
    param(Int, "polygonMode"),
    param(Int, "alphaTest"),
    param(Int, "alphaFunc"),
    param(Float, "alphaRef"),
    param(Float, "lineWidth"),
};
constexpr FieldSpec kPointLightFields[] = {
    param(Color, "ambient"),
    param(Color, "diffuse"),
    param(Color, "specular"),
    param(Vector3Float, "intensity"),
    param(Vector3Float, "attenuation"),
    param(Int, "enabled"),
};
// A point light's fields first, then its cone and shadow.
constexpr FieldSpec kSpotLightFields[] = {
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
constexpr FieldSpec kZBufferFields[] = {
    param(Int, "depthMode"),
    param(Int, "depthFunc"),
};
constexpr FieldSpec kSceneDustParticlesFields[] = {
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
constexpr FieldSpec kSceneNormalMapperFields[] = {
    param(Float, "parallaxScale"),
    param(Float, "vertexColorIntensity"),
};

// Render: targets, post effects and compositing. SceneToRender and RenderMerge read nothing.
constexpr FieldSpec kLayer2DFields[] = {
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
constexpr FieldSpec kBitmapToRenderFields[] = {
    param(Int, "magFilter"),
    param(Int, "mipmaps"),
    param(Int, "minFilter"),
};
constexpr FieldSpec kRenderRadialBlurFields[] = {
    param(Float, "glowFactor"),
    param(Int, "texelCount"),
    param(Vector2Float, "center"),
    param(Float, "scale"),
    param(Float, "bias"),
};
constexpr FieldSpec kFxDetectEdgesSobelFields[] = {
    param(Float, "intens"),
    param(Float, "rx"),
};
constexpr FieldSpec kDepthOfFieldFields[] = {
    param(Float, "focusDistance"),
    param(Float, "focusRange"),
    param(Vector2Float, "clipPlanes"),
};
constexpr FieldSpec kRenderTargetFields[] = {
    param(Int, "mode"),
    param(Int, "width"),
    param(Int, "height"),
    param(Int, "samples"),
    param(Int, "linearFilter"),
    param(Int, "clearFlags"),
    param(Color, "clearColor"),
};
constexpr FieldSpec kFxPS2BlurFields[] = {
    param(Float, "glowFactor"),
    param(Int, "texelCount"),
};
constexpr FieldSpec kFxResizeFields[] = {
    param(Int, "width"),
    param(Int, "height"),
};
constexpr FieldSpec kChannelMixerFields[] = {
    param(Vector4Float, "mulR"),
    param(Vector4Float, "mulG"),
    param(Vector4Float, "mulB"),
    param(Vector4Float, "mulA"),
    param(Vector4Float, "add"),
};
constexpr FieldSpec kRenderExtractTextureFIFOFields[] = {
    param(Int, "delay"),
};
constexpr FieldSpec kRenderTextureFIFOFields[] = {
    param(Int, "length"),
};

// Spline: curve generators and modifiers. SplineAdd reads nothing.
constexpr FieldSpec kSplineNoiseFields[] = {
    param(Int, "order"),
    param(Float, "knotOffset"),
    param(Vector3Float, "direction"),
    param(Float, "spacing"),
    param(Vector3Float, "amplitude"),
    param(Int, "seed"),
    param(Int, "pointCount"),
};
constexpr FieldSpec kSplineCacheFields[] = {
    param(Float, "start"),
    param(Float, "length"),
    param(Int, "segments"),
};
constexpr FieldSpec kSplineTransformFields[] = {
    param(Vector4Float, "translation"),
    param(Vector3Float, "rotation"),
    param(Vector4Float, "scale"),
};
constexpr FieldSpec kSplineSmoothFields[] = {
    param(Int, "sampleCount"),
    param(Float, "sampleSpacing"),
};
constexpr FieldSpec kSplineLineFields[] = {
    param(Vector3Float, "origin"),
    param(Vector3Float, "direction"),
};

// clang-format on

constexpr std::span<const FieldSpec> kNoFields{};

// Every graph node class, indexed by type id − kFirstTypeId.
constexpr ClassSpec kClasses[] = {
    {10, "Float2Adapter", Family::Scalar, kNoFields},
    {11, "Noise", Family::Scalar, kNoiseFields},
    {12, "Multiply", Family::Scalar, kNoFields},
    {13, "LocalTime", Family::Scalar, kNoFields},
    {14, "FloatOperator", Family::Scalar, kFloatOperatorFields},
    {15, "Layer2D", Family::Render, kLayer2DFields},
    {16, "BitmapToRender", Family::Render, kBitmapToRenderFields},
    {17, "Text", Family::Bitmap, kTextFields},
    {18, "Canvas", Family::Bitmap, kCanvasFields},
    {19, "RenderRadialBlur", Family::Render, kRenderRadialBlurFields},
    {20, "fxDetectEdgesSobel", Family::Render, kFxDetectEdgesSobelFields},
    {21, "DepthOfField", Family::Render, kDepthOfFieldFields},
    {22, "RenderTarget", Family::Render, kRenderTargetFields},
    {23, "fxPS2Blur", Family::Render, kFxPS2BlurFields},
    {24, "fxResize", Family::Render, kFxResizeFields},
    {25, "ChannelMixer", Family::Render, kChannelMixerFields},
    {26, "Blur", Family::Bitmap, kBlurFields},
    {27, "Rect", Family::Bitmap, kRectFields},
    {28, "SceneToRender", Family::Render, kNoFields},
    {29, "Camera", Family::Scene, kCameraFields},
    {30, "SceneAdd", Family::Scene, kNoFields},
    {31, "SceneTransformUV", Family::Scene, kSceneTransformUVFields},
    {32, "Fog", Family::Scene, kFogFields},
    {33, "Material", Family::Scene, kMaterialFields},
    {34, "SetTexture", Family::Scene, kSetTextureFields},
    {35, "SceneWireDeform", Family::Scene, kSceneWireDeformFields},
    {36, "SceneTransform", Family::Scene, kSceneTransformFields},
    {37, "MeshToScene", Family::Scene, kMeshToSceneFields},
    {38, "Cube", Family::Mesh, kCubeFields},
    {39, "SplineNoise", Family::Spline, kSplineNoiseFields},
    {40, "Gradient", Family::Bitmap, kGradientFields},
    {41, "SceneMultiply", Family::Scene, kSceneMultiplyFields},
    {42, "DrawStyle", Family::Scene, kDrawStyleFields},
    {43, "PointLight", Family::Scene, kPointLightFields},
    {44, "ZBuffer", Family::Scene, kZBufferFields},
    {45, "SceneDustParticles", Family::Scene, kSceneDustParticlesFields},
    {46, "AdjustLevel2D", Family::Bitmap, kAdjustLevel2DFields},
    {47, "CanvasSize", Family::Bitmap, kCanvasSizeFields},
    {48, "Transform2D", Family::Bitmap, kTransform2DFields},
    {49, "Merge", Family::Bitmap, kMergeFields},
    {50, "ExternalBitmapRAW", Family::Bitmap, kExternalBitmapRAWFields},
    {51, "Float4Adapter", Family::Scalar, kNoFields},
    {52, "Sub", Family::Scalar, kNoFields},
    {53, "Sum", Family::Scalar, kSumFields},
    {54, "ArrayFFT", Family::Array, kNoFields},
    {55, "ArrayConstant", Family::Array, kArrayConstantFields},
    {56, "ArrayFIFO", Family::Array, kArrayFIFOFields},
    {57, "RenderMerge", Family::Render, kNoFields},
    {58, "RenderExtractTextureFIFO", Family::Render, kRenderExtractTextureFIFOFields},
    {59, "RenderTextureFIFO", Family::Render, kRenderTextureFIFOFields},
    {60, "Clamp", Family::Scalar, kClampFields},
    {61, "SwitchFloat", Family::Scalar, kSwitchFloatFields},
    {62, "SplineCache", Family::Spline, kSplineCacheFields},
    {63, "MeshExplode", Family::Mesh, kMeshExplodeFields},
    {64, "MeshTransform", Family::Mesh, kMeshTransformFields},
    {65, "MeshSmoothNormals", Family::Mesh, kMeshSmoothNormalsFields},
    {66, "Torus", Family::Mesh, kTorusFields},
    {67, "SplineTransform", Family::Spline, kSplineTransformFields},
    {68, "SceneNormalMapper", Family::Scene, kSceneNormalMapperFields},
    {69, "MeshCalcTBNSpace", Family::Mesh, kNoFields},
    {70, "Plane", Family::Mesh, kPlaneFields},
    {71, "PerlinNoise", Family::Bitmap, kPerlinNoiseFields},
    {72, "NormalMap", Family::Bitmap, kNormalMapFields},
    {73, "Displace", Family::Bitmap, kDisplaceFields},
    {74, "SplineSmooth", Family::Spline, kSplineSmoothFields},
    {75, "MathInterpolator", Family::Scalar, kNoFields},
    {76, "Threshold", Family::Scalar, kThresholdFields},
    {77, "ArrayInterpolationTrigger", Family::Array, kArrayInterpolationTriggerFields},
    {78, "Radial", Family::Bitmap, kRadialFields},
    {79, "SplineAdd", Family::Spline, kNoFields},
    {80, "SplineLine", Family::Spline, kSplineLineFields},
    {81, "SpotLight", Family::Scene, kSpotLightFields},
};

constexpr size_t kClassCount = kLastTypeId - kFirstTypeId + 1;
static_assert(std::size(kClasses) == kClassCount, "one entry per type id, none missing");

constexpr bool idsConsecutive() {
    for (size_t i = 0; i < std::size(kClasses); ++i) {
        if (kClasses[i].typeId != kFirstTypeId + static_cast<int32_t>(i)) return false;
    }
    return true;
}
static_assert(idsConsecutive(), "the table is indexed by type id and must stay in id order");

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
    for (const ClassSpec& cls : kClasses) {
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

std::span<const ClassSpec> allClasses() {
    return kClasses;
}

const ClassSpec* findClass(int32_t typeId) {
    if (typeId < kFirstTypeId || typeId > kLastTypeId) return nullptr;
    return &kClasses[typeId - kFirstTypeId];
}

const ClassSpec* findClassByName(std::string_view name) {
    for (const ClassSpec& cls : kClasses) {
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
