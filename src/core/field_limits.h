#pragma once

// The largest counts and sizes a stream's fields may ask for. The operator schema gives each as
// its field's maximum and the classes clamp to it (or refuse what lies past it), so every number
// is written here once. They keep a hostile stream from allocating absurd memory or making one
// computation take minutes; the content stays far below each of them.

#include <cstdint>

namespace qf {

// Elements of an array (about 1M floats, 4 MB); the content uses at most a few thousand.
inline constexpr int32_t kMaxArrayCount = 1 << 20;

// Width or height of any bitmap, in pixels: at most 4096 x 4096 x 4 bytes (64 MB) for one image.
inline constexpr int32_t kMaxBitmapSide = 4096;
// A Blur's reach on each side: a wider kernel than any image.
inline constexpr int32_t kMaxBlurRadius = 1024;
// PerlinNoise octaves: beyond this they add nothing visible (the lattice coordinates leave the
// int range), and a hostile count would run for hours.
inline constexpr int32_t kMaxPerlinOctaves = 64;

// Splines: the content uses orders up to 4, tens of control points, cache segments and
// smoothing samples in the hundreds at most.
inline constexpr int32_t kMaxSplineOrder = 16;               // B-spline order (degree + 1)
inline constexpr int32_t kMaxSplinePoints = 1 << 16;         // SplineNoise control points
inline constexpr int32_t kMaxSplineCacheSegments = 1 << 20;  // SplineCache pieces (16 MB)
inline constexpr int32_t kMaxSplineSmoothSamples = 1024;     // SplineSmooth samples per point

// Copies one SceneMultiply keeps (4 MB of matrices).
inline constexpr int32_t kMaxSceneMultiplyCount = 1 << 16;
// Rows of a SceneWireDeform data texture: within the texture height every GL 3 driver takes.
inline constexpr int32_t kMaxWireDeformRows = 4096;
// Particles of one SceneDustParticles; each costs twelve immediate-mode calls per pass.
inline constexpr int32_t kMaxDustParticles = 1 << 16;

// Side of an off-screen texture a render target or an effect asks for: beyond it a texture is
// refused rather than letting a stream exhaust the graphics memory.
inline constexpr int32_t kMaxTextureSide = 8192;
// Frames a RenderTextureFIFO keeps.
inline constexpr int32_t kMaxTextureFifoLength = 64;

}  // namespace qf
