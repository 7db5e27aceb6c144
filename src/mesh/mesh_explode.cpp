#include "mesh/mesh_explode.h"

#include "base/lattice_noise.h"
#include "base/scalar_math.h"

namespace qf {

void MeshExplode::process() {
    MeshOperator* source = startModifyingInput();
    if (!source) return;
    reuseInputMesh(*source);
    chargeVertices(mesh_.vertexCount(), 8);
    const int32_t seed = seed_->getValue();
    const float amount = amount_->getValue();
    const Vec3 center = center_->getComponents();
    const float base = baseDistance_->getValue();

    const Mesh& from = source->getMesh();
    const MeshVertex* in = from.vertices.data();
    MeshVertex* out = mesh_.vertices.data();
    // Points and lines follow the input unmoved (the kept vertices may be stale otherwise).
    for (int32_t i = 0, n = from.triangleStart(); i < n; ++i) out[i].position = in[i].position;

    auto explode = [&](int32_t first, int32_t corners, float weight) {
        Vec3 c = in[first].position;
        for (int32_t k = 1; k < corners; ++k) c += in[first + k].position;
        Vec3 d = c * weight - center;
        // The noise is sampled on a 1/1000 lattice of the offset; truncToInt keeps huge
        // or NaN offsets defined.
        const float s = hashNoise2(seed, truncToInt(d.y * 1000.0f)) +
                        hashNoise2(seed, truncToInt(d.x * 1000.0f)) +
                        hashNoise2(seed, truncToInt(d.z * 1000.0f));
        d.normalize();
        const Vec3 displacement = d * (s * amount + base);
        for (int32_t k = 0; k < corners; ++k) {
            out[first + k].position = in[first + k].position + displacement;
        }
    };
    // 0.333, not 1/3: the content was authored with it.
    for (int32_t t = 0, i = from.triangleStart(); t < from.triangleCount; ++t, i += 3) {
        explode(i, 3, 0.333f);
    }
    for (int32_t q = 0, i = from.quadStart(); q < from.quadCount; ++q, i += 4) {
        explode(i, 4, 0.25f);
    }
}

}  // namespace qf
