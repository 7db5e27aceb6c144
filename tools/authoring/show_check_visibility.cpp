// The show checker's look at single nodes that cannot be seen or show nothing: layers,
// transforms and meshes of no size, fully transparent layers, cameras that see nothing, lights
// that light nothing, dust that is all in one place.

#include "mesh/mesh_generator.h"
#include "show_check_context.h"

// [SECTION] Helpers
// [SECTION] Layers and transforms
// [SECTION] Meshes
// [SECTION] Cameras, lights and dust

namespace qf::authoring::check {

namespace {

// [SECTION] Helpers

bool isZero(double v) {
    // The comparison is exact: a tiny value such as 1/1024 does not count as 0, while negative
    // zero does. It is passed as the test to always(), one component at a time.
    return v == 0;
}

// The field's row in the node's class.
const FieldSchema& rowOf(const StreamNode& n, std::string_view name) {
    for (const FieldSchema& f : n.schema->fields) {
        if (f.name == name) return f;
    }
    // Reached only when a check asks for a field that the class's rows lack. The function has no
    // reference to return at this point, so this call must not come back.
    failSchemaMismatch(std::string(n.schema->name) + " has no field " + std::string(name));
}

// A warning for each component of the field that is 0 throughout.
void warnZeroComponents(CheckContext& ctx, const GraphView& g, const StreamNode& n,
                        std::string_view name, const std::string& consequence) {
    const FieldSchema& f = rowOf(n, name);
    for (int c = 0; c < componentCount(f.param); ++c) {
        // Components are judged one by one, so a constant scale of (0, 1, 0) gives two warnings,
        // for the first and the last component, and none for the middle one.
        if (!always(n, name, c, isZero)) continue;
        const std::string component = componentName(f, c);
        ctx.warn(g, n.item, fieldAt(n, name), component, component + " is 0: " + consequence);
    }
}

// All components of a constant field, or nothing.
template <size_t N>
std::optional<std::array<double, N>> constants(const StreamNode& n, std::string_view name) {
    const StreamParameter* p = parameterOf(n, name);
    if (!p) return std::nullopt;
    std::array<double, N> values{};
    for (size_t c = 0; c < N; ++c) {
        const auto v = constantOf(*p, static_cast<int>(c));
        // One component without a constant value gives up the whole field, so callers see either
        // all N values or none and never reason from half a vector.
        if (!v) return std::nullopt;
        values[c] = *v;
    }
    return values;
}

// Whether blending with these constant factors makes a source of alpha 0 leave the
// destination exactly as it was.
bool alphaZeroLeavesAsItWas(const StreamNode& n, std::string_view source,
                            std::string_view destination) {
    constexpr double kSrcAlpha = 770, kOneMinusSrcAlpha = 771, kSrcAlphaSaturate = 776;
    const auto src = constantOf(n, source), dst = constantOf(n, destination);
    // With a source alpha of 0 both accepted source factors come to 0, and the destination factor
    // is 1 either way, as 1 - 0 = 1. The sum is then 0 * source + 1 * destination. If either
    // factor is not constant the answer is false, which keeps the caller silent.
    return src && dst && (*src == kSrcAlpha || *src == kSrcAlphaSaturate) &&
           (*dst == 1 || *dst == kOneMinusSrcAlpha);
}

// [SECTION] Layers and transforms

void checkLayer(CheckContext& ctx, const GraphView& g, const StreamNode& n) {
    warnZeroComponents(ctx, g, n, "scale", "the layer has no size");
    constexpr int kAlpha = 3;
    // An alpha of 0 is not enough by itself: with a source factor of 1, for instance, the layer's
    // colour would still be added to the picture. Hence the second test on the blend factors.
    if (always(n, "color", kAlpha, isZero) &&
        alphaZeroLeavesAsItWas(n, "srcRgbFactor", "dstRgbFactor"))
        ctx.warn(g, n.item, fieldAt(n, "color"), "color.a",
                 "color's alpha is 0: blended by its alpha, the layer leaves the picture as it "
                 "was");
}

void checkSceneMultiply(CheckContext& ctx, const GraphView& g, const StreamNode& n) {
    // The test is "below 1", not "equal to 0", so negative counts are reported as well.
    if (always(n, "count", 0, [](double v) { return v < 1; }))
        ctx.warn(g, n.item, fieldAt(n, "count"), "count", "count is below 1: it draws no copy");
}

// [SECTION] Meshes

Finding finding(const StreamNode& n, std::string_view field, std::string message) {
    // For findings about a field as a whole: the field's name serves as the label. Findings about
    // one component are built by hand with the component's name instead.
    return {fieldAt(n, field), std::string(field), std::move(message)};
}

// A Cube's segments are "2 or more" on their row, whose range check names those below.
EmptyMesh emptyCube(const StreamNode& n) {
    const auto segments = constants<3>(n, "segments");
    // An empty result means "not known to be empty". Without constant segments nothing is said
    // about the size either, because which faces exist depends on the segments.
    if (!segments) return {};
    // The divisions are held in 64 bits so that the products and the sum below are not cut to 32
    // bits before quadsFit sees them.
    const int64_t dx = gridDivisions(static_cast<int32_t>((*segments)[0]));
    const int64_t dy = gridDivisions(static_cast<int32_t>((*segments)[1]));
    const int64_t dz = gridDivisions(static_cast<int32_t>((*segments)[2]));
    // A box has three pairs of equal faces, hence the factor 2. With 2, 3 and 4 divisions the sum
    // is 6 + 12 + 8 = 26, so 52 quads.
    const int64_t quads = 2 * (dx * dy + dz * dy + dz * dx);
    // The mesh is marked empty but carries no finding, so checkVisibility adds no warning here
    // while emptyMesh still answers that nothing is drawn.
    if (quads == 0) return {true, {}};
    if (!quadsFit(quads))
        return {true,
                {finding(n, "segments",
                         "segments ask for more vertices than a mesh may have: the cube is left "
                         "empty")}};
    const auto size = constants<3>(n, "size");
    if (!size) return {};
    const auto [sx, sy, sz] = *size;
    // A pair of faces counts only if it has quads and both of its side lengths are not 0. A size
    // of (1, 1, 0) still leaves the two x-y faces, so the cube is not empty; (1, 0, 0) makes all
    // three products 0. One zero side is therefore not enough, unlike for a plane.
    if ((dx * dy > 0 && sx * sy != 0) || (dz * dy > 0 && sz * sy != 0) ||
        (dz * dx > 0 && sz * sx != 0))
        return {};
    return {true, {finding(n, "size", "size gives every face of the cube no area")}};
}

// The components of a field that are 0 throughout, each taking all the area away.
void addZeroComponents(EmptyMesh& mesh, const StreamNode& n, std::string_view name,
                       const std::string& consequence) {
    const FieldSchema& f = rowOf(n, name);
    for (int c = 0; c < componentCount(f.param); ++c) {
        if (!always(n, name, c, isZero)) continue;
        const std::string component = componentName(f, c);
        // Only a component that is 0 throughout sets the flag, so a mesh passed in as not empty
        // stays that way when no component qualifies. Each such component adds its own finding.
        mesh.empty = true;
        mesh.findings.push_back({fieldAt(n, name), component, component + " is 0: " + consequence});
    }
}

// Unlike the cube, a plane whose segments are not constant still has its size checked, because a
// size component of 0 removes the area whatever the number of quads.
EmptyMesh emptyPlane(const StreamNode& n) {
    if (const auto segments = constants<2>(n, "segments")) {
        const int64_t quads = gridDivisions(static_cast<int32_t>((*segments)[0])) *
                              gridDivisions(static_cast<int32_t>((*segments)[1]));
        if (quads == 0) return {true, {}};
        if (!quadsFit(quads))
            return {true,
                    {finding(n, "segments",
                             "segments ask for more vertices than a mesh may have: the plane is "
                             "left empty")}};
    }
    EmptyMesh mesh;
    addZeroComponents(mesh, n, "size", "the plane has no area");
    return mesh;
}

EmptyMesh emptyTorus(const StreamNode& n) {
    if (const auto segments = constants<2>(n, "segments")) {
        const auto [ring, tube] = *segments;
        // This test comes first so that both factors are at least 1 when they are multiplied
        // below. Unlike the cube and the plane, a torus without quads gets its finding here.
        if (ring < 1 || tube < 1)
            return {true,
                    {finding(n, "segments",
                             "segments give no faces: 1 quad or more around the ring and around "
                             "the tube")}};
        if (!quadsFit(static_cast<int64_t>(ring) * static_cast<int64_t>(tube)))
            return {true,
                    {finding(n, "segments",
                             "segments ask for more vertices than a mesh may have: the torus is "
                             "left empty")}};
    }
    EmptyMesh mesh;
    // Only component 1 is tested, since a tube of radius 0 shrinks the surface to a line. A first
    // component of 0 is not reported.
    if (always(n, "radii", 1, isZero)) {
        mesh.empty = true;
        mesh.findings.push_back({fieldAt(n, "radii"), "radii.y",
                                 "radii.y, the tube's radius, is 0: the torus has no area"});
    }
    // This may add to the finding above: a torus with both a tube radius of 0 and a sweep
    // component of 0 gets a message for each.
    addZeroComponents(mesh, n, "sweep", "the torus has no area");
    return mesh;
}

// [SECTION] Cameras, lights and dust

void checkCamera(CheckContext& ctx, const GraphView& g, const StreamNode& n) {
    warnZeroComponents(ctx, g, n, "zoom", "the camera's view has no size, so it shows nothing");
    if (always(n, "fieldOfView", 0, isZero))
        ctx.warn(g, n.item, fieldAt(n, "fieldOfView"), "fieldOfView",
                 "fieldOfView is 0: the camera's view has no size, so it shows nothing");
}

// Whether a light's colour, times its intensity component, is black throughout.
bool darkPart(const StreamNode& n, std::string_view colour, int intensityComponent) {
    const bool black = always(n, colour, 0, isZero) && always(n, colour, 1, isZero) &&
                       always(n, colour, 2, isZero);
    // Either reason suffices: three colour components that are 0, or the one intensity component
    // that scales this colour.
    return black || always(n, "intensity", intensityComponent, isZero);
}

void checkLight(CheckContext& ctx, const GraphView& g, const StreamNode& n) {
    // Intensity components 0, 1 and 2 scale ambient, diffuse and specular in that order. One part
    // that may give light ends the check without a warning.
    if (!darkPart(n, "ambient", 0) || !darkPart(n, "diffuse", 1) || !darkPart(n, "specular", 2))
        return;
    // This decides only where the warning points. If all three intensities are 0, that field is
    // the cause; otherwise the causes are spread over several fields, so the warning sits on the
    // node itself.
    const bool noIntensity = always(n, "intensity", 0, isZero) &&
                             always(n, "intensity", 1, isZero) && always(n, "intensity", 2, isZero);
    ctx.warn(g, n.item, noIntensity ? fieldAt(n, "intensity") : n.at,
             noIntensity ? "intensity" : "",
             "the light lights nothing: its ambient, diffuse and specular colours are each black "
             "or scaled by an intensity of 0");
}

// The field's random sequence steps from its seed, and 0 steps to itself: every particle gets
// the same place and size.
void checkDust(CheckContext& ctx, const GraphView& g, const StreamNode& n) {
    // A field with a single particle has nothing to coincide with, so the count must be above 1
    // before a seed of 0 is worth a warning.
    if (!always(n, "seed", 0, isZero) ||
        !always(n, "particleCount", 0, [](double v) { return v > 1; }))
        return;
    ctx.warn(g, n.item, fieldAt(n, "seed"), "seed",
             "seed is 0: every particle gets the same place and size, so the field shows as "
             "one sprite (or none); give it another seed, e.g. seed: 1");
}

}  // namespace

// Answers whether a mesh node is known to draw nothing, with the reasons that can be given.
// Classes other than these three give the empty result, which means "not known to be empty", not
// "has faces".
EmptyMesh emptyMesh(const StreamNode& n) {
    switch (n.schema->typeId) {
        case type_id::Cube:
            return emptyCube(n);
        case type_id::Plane:
            return emptyPlane(n);
        case type_id::Torus:
            return emptyTorus(n);
        default:
            return {};
    }
}

// Runs one check per node, chosen by class, over the nodes of every graph in the context. Nodes
// are judged alone: no check here follows a link or looks at a parent. A class without a case
// passes silently.
void checkVisibility(CheckContext& ctx) {
    for (const GraphView& g : ctx.graphs()) {
        for (const StreamNode& n : g.graph->nodes) {
            switch (n.schema->typeId) {
                case type_id::Layer2D:
                    checkLayer(ctx, g, n);
                    break;
                case type_id::SceneTransform:
                case type_id::MeshTransform:
                    warnZeroComponents(ctx, g, n, "scale", "it flattens what it transforms");
                    break;
                case type_id::SceneMultiply:
                    checkSceneMultiply(ctx, g, n);
                    break;
                case type_id::Cube:
                case type_id::Plane:
                case type_id::Torus:
                    // The loop binds to a data member of the returned temporary, which keeps the
                    // whole EmptyMesh alive until the loop ends. An accessor function in place of
                    // the member would not extend its life. The empty flag is not used here, only
                    // the findings.
                    for (const Finding& f : emptyMesh(n).findings)
                        ctx.warn(g, n.item, f.at, f.field, f.message);
                    break;
                case type_id::Camera:
                    checkCamera(ctx, g, n);
                    break;
                case type_id::PointLight:
                case type_id::SpotLight:
                    checkLight(ctx, g, n);
                    break;
                case type_id::SceneDustParticles:
                    checkDust(ctx, g, n);
                    break;
                default:
                    break;
            }
        }
    }
}

}  // namespace qf::authoring::check
