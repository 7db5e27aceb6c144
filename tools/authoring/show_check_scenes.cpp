// The show checker's walk through what each SceneToRender draws, as the scene family draws it:
// materials lit by no light or blended away, and meshes whose faces the frame loop culls.
//
// How the drawing works, for the rules below. A scene is drawn in a set-up pass, which applies
// every light it holds (each lights everything the SceneToRender draws, not only its children),
// then the final pass. With no light at all the scene is shown unlit: lighting is on, with a
// white emission that a Material replaces by its own. The frame loop culls back faces (counter-
// clockwise is front) unless a DrawStyle above says otherwise (faces 0 front, 1 back, 2 both). A
// Plane of positive width and height faces -z; a Torus whose ring and tube are swept the same
// way winds its faces inward, a Cube of positive size outward. A generator's own negative sizes
// or sweeps mirror it as a transform would: a mirroring transform (negative scales of an odd
// count) turns a closed mesh inside out; a Camera starts the modelview afresh, and so does a
// billboard MeshToScene's rotation part.

#include <cmath>

#include "base/matrix4.h"
#include "show_check_context.h"

// [SECTION] The scene as drawn
// [SECTION] Materials
// [SECTION] Faces

namespace qf::authoring::check {

namespace {

// [SECTION] The scene as drawn

// Node visits the walks through a graph's scenes may make: scenes share subtrees, and a walk
// follows every path, with what it met on the way. Beyond it the rest goes unchecked.
constexpr int64_t kVisitBudget = int64_t{1} << 20;

bool isZero(double v) {
    return v == 0;
}

// The scene inputs a scene node draws.
std::vector<int32_t> sceneInputs(const GraphView& g, int32_t item) {
    std::vector<int32_t> scenes;
    const int32_t type = g.typeOf(item);
    if (type == type_id::MeshToScene || type == type_id::SceneDustParticles) return scenes;
    for (const StreamInput& in : g.inputsOf(item)) {
        if (g.familyOf(in.item) == Family::Scene) scenes.push_back(in.item);
    }
    return scenes;
}

// The scene nodes a SceneToRender draws, each once.
std::vector<int32_t> drawnBy(const GraphView& g, int32_t sceneToRender) {
    std::vector<int32_t> drawn, stack;
    std::vector<bool> seen(static_cast<size_t>(g.count()) + 1, false);
    for (const StreamInput& in : g.inputsOf(sceneToRender)) {
        if (g.familyOf(in.item) == Family::Scene) stack.push_back(in.item);
    }
    while (!stack.empty()) {
        const int32_t item = stack.back();
        stack.pop_back();
        if (seen[static_cast<size_t>(item)]) continue;
        seen[static_cast<size_t>(item)] = true;
        drawn.push_back(item);
        for (int32_t next : sceneInputs(g, item)) stack.push_back(next);
    }
    return drawn;
}

bool isLight(int32_t type) {
    return type == type_id::PointLight || type == type_id::SpotLight;
}

// [SECTION] Materials

// For each Material, whether its colours reach a surface drawn with them (a mesh, a normal-
// mapped or a deformed scene below it, with no other Material between) and whether its alpha
// does (a deformed scene's shader sums alphas of its own).
struct MaterialReach {
    std::vector<bool> colours, alpha;  // by item
};

MaterialReach materialReach(const GraphView& g) {
    const auto size = static_cast<size_t>(g.count()) + 1;
    MaterialReach reach{std::vector<bool>(size, false), std::vector<bool>(size, false)};
    std::vector<int32_t> seen(size, 0);  // the Material whose walk saw it last
    for (int32_t material = 1; material <= g.count(); ++material) {
        if (g.typeOf(material) != type_id::Material) continue;
        std::vector<int32_t> stack = sceneInputs(g, material);
        while (!stack.empty() && !reach.alpha[static_cast<size_t>(material)]) {
            const int32_t item = stack.back();
            stack.pop_back();
            if (seen[static_cast<size_t>(item)] == material) continue;
            seen[static_cast<size_t>(item)] = material;
            const int32_t type = g.typeOf(item);
            const bool takesAlpha =
                type == type_id::MeshToScene || type == type_id::SceneNormalMapper;
            if (takesAlpha || type == type_id::SceneWireDeform)
                reach.colours[static_cast<size_t>(material)] = true;
            if (takesAlpha) reach.alpha[static_cast<size_t>(material)] = true;
            if (takesAlpha || type == type_id::Material) continue;
            for (int32_t next : sceneInputs(g, item)) stack.push_back(next);
        }
    }
    return reach;
}

void checkMaterialAlpha(CheckContext& ctx, const GraphView& g, const StreamNode& n,
                        const MaterialReach& reach) {
    constexpr int kAlpha = 3;
    constexpr double kSrcAlpha = 770, kOneMinusSrcAlpha = 771, kSrcAlphaSaturate = 776;
    const auto blend = constantOf(n, "blend"), src = constantOf(n, "blendSrcRgb"),
               dst = constantOf(n, "blendDstRgb");
    if (!always(n, "diffuse", kAlpha, isZero) || !blend || *blend == 0 || !src || !dst) return;
    if (*src != kSrcAlpha && *src != kSrcAlphaSaturate) return;
    if (*dst != 1 && *dst != kOneMinusSrcAlpha) return;
    if (!reach.alpha[static_cast<size_t>(n.item)]) return;
    ctx.warn(g, n.item, fieldAt(n, "diffuse"), "diffuse.a",
             "diffuse's alpha is 0: blended by its alpha, its surfaces leave the picture as it "
             "was");
}

// A Material drawn in a scene without a light shows its emission and a fifth of its ambient.
void checkUnlitMaterials(CheckContext& ctx, const GraphView& g, int32_t sceneToRender,
                         const MaterialReach& reach) {
    const std::vector<int32_t> drawn = drawnBy(g, sceneToRender);
    for (int32_t item : drawn) {
        if (isLight(g.typeOf(item))) return;
    }
    for (int32_t item : drawn) {
        const StreamNode& n = g.node(item);
        if (n.schema->typeId != type_id::Material) continue;
        const bool dark = always(n, "emission", 0, isZero) && always(n, "emission", 1, isZero) &&
                          always(n, "emission", 2, isZero);
        if (!dark || !reach.colours[static_cast<size_t>(item)]) continue;
        ctx.warn(g, item, n.at, "",
                 "drawn in a scene without a light (" + g.describe(sceneToRender) +
                     "), its surfaces show only its emission, which is black, and a fifth of "
                     "its ambient; add a PointLight to the scene (a light lights all of it) or "
                     "give the Material an emission");
    }
}

// [SECTION] Faces

// Where the faces of a drawn mesh end up, as far as constant values tell. Space is the camera's
// world (or the scene's own without a camera above).
struct Placement {
    std::optional<Matrix4> model;  // the scene transforms since the camera, when constant
    std::optional<Vec3> eye;       // the camera's eye, when constant
    int mirror = 1;                // -1: the transforms below the camera mirror; 0: unknown
    int flip = 1;                  // -1: the camera's projection mirrors the picture; 0: unknown
    int faces = 0;                 // which faces are drawn: 0 front, 1 back, 2 both; -1 unknown
    bool billboard = false;
};

// -1 or 1: the sign every value of the component has; 0 when that is not known.
int signOf(const StreamNode& n, std::string_view name, int component) {
    if (always(n, name, component, [](double v) { return v > 0; })) return 1;
    if (always(n, name, component, [](double v) { return v < 0; })) return -1;
    return 0;
}

// The sign of the product of a scale's three components (0: unknown).
int mirrorOf(const StreamNode& n) {
    return signOf(n, "scale", 0) * signOf(n, "scale", 1) * signOf(n, "scale", 2);
}

// -1 when a generator's own fields mirror its faces (0: unknown): a Cube's or a Plane's negative
// sizes lay the same faces out mirrored, and a Torus swept backwards round its ring or its tube
// is the torus swept forwards, mirrored.
int generatorMirror(const StreamNode& n) {
    switch (n.schema->typeId) {
        case type_id::Cube:
            return signOf(n, "size", 0) * signOf(n, "size", 1) * signOf(n, "size", 2);
        case type_id::Plane:
            return signOf(n, "size", 0) * signOf(n, "size", 1);
        case type_id::Torus:
            return signOf(n, "sweep", 0) * signOf(n, "sweep", 1);
        default:
            return 1;
    }
}

std::optional<Vec3> vectorOf(const StreamNode& n, std::string_view name) {
    const StreamParameter* p = parameterOf(n, name);
    if (!p) return std::nullopt;
    const auto x = constantOf(*p, 0), y = constantOf(*p, 1), z = constantOf(*p, 2);
    if (!x || !y || !z) return std::nullopt;
    return Vec3{static_cast<float>(*x), static_cast<float>(*y), static_cast<float>(*z)};
}

// Translation, rotation, scale and pivot, as SceneTransform and MeshTransform compose them.
std::optional<Matrix4> transformOf(const StreamNode& n) {
    const auto t = vectorOf(n, "translation"), r = vectorOf(n, "rotation"),
               s = vectorOf(n, "scale"), pivot = vectorOf(n, "pivot");
    if (!t || !r || !s || !pivot) return std::nullopt;
    return Matrix4::composeAboutPivot(*t, *r, *s, *pivot);
}

std::optional<Matrix4> product(const std::optional<Matrix4>& a, const std::optional<Matrix4>& b) {
    if (!a || !b) return std::nullopt;
    return *a * *b;
}

// The normal, by its winding, of a face of normal n after m's linear part (the cofactor
// matrix's product: a mirror that leaves the face where it was keeps its side too).
Vec3 turnedNormal(const Matrix4& m, const Vec3& n) {
    const Vec3 c0{m.m[0], m.m[1], m.m[2]}, c1{m.m[4], m.m[5], m.m[6]}, c2{m.m[8], m.m[9], m.m[10]};
    const Vec3 a = Vec3::cross(c1, c2), b = Vec3::cross(c2, c0), c = Vec3::cross(c0, c1);
    return {n.x * a.x + n.y * b.x + n.z * c.x, n.x * a.y + n.y * b.y + n.z * c.y,
            n.x * a.z + n.y * b.z + n.z * c.z};
}

// Whether one side is culled, as far as is known: not with both faces drawn.
bool cullsOneSide(const Placement& at) {
    return at.faces == 0 || at.faces == 1;
}

constexpr const char* kBothFaces =
    "draw both faces (a DrawStyle with faces: 2 above its MeshToScene)";

// Why the side that should show is not drawn, when its faces are front faces in the picture
// (frontShows) or back faces.
std::string cullingCause(bool frontShows) {
    return frontShows ? "the DrawStyle above it (faces: 1) culls front faces"
                      : "back faces are culled";
}

// The point that m maps to p, when m's linear part can be undone.
std::optional<Vec3> pointBefore(const Matrix4& m, const Vec3& p) {
    const Vec3 c0{m.m[0], m.m[1], m.m[2]}, c1{m.m[4], m.m[5], m.m[6]}, c2{m.m[8], m.m[9], m.m[10]};
    const Vec3 a = Vec3::cross(c1, c2), b = Vec3::cross(c2, c0), c = Vec3::cross(c0, c1);
    const float det = Vec3::dot(c0, a);
    if (!(std::abs(det) > 1e-9f)) return std::nullopt;
    const Vec3 v = Vec3::subtract(p, {m.m[12], m.m[13], m.m[14]});
    return Vec3{Vec3::dot(a, v) / det, Vec3::dot(b, v) / det, Vec3::dot(c, v) / det};
}

// Whether the camera's eye is inside a closed mesh, where its inner faces are the ones to show
// (a room, a flight through a tube); false when that is not known.
bool eyeInside(const StreamNode& mesh, const Placement& at,
               const std::optional<Matrix4>& meshMatrix) {
    const auto placed = product(at.model, meshMatrix);
    if (at.billboard || !at.eye || !placed) return false;
    const auto p = pointBefore(*placed, *at.eye);
    if (!p) return false;
    if (mesh.schema->typeId == type_id::Torus) {
        // The ring lies in the xy plane about the z axis.
        const StreamParameter* radii = parameterOf(mesh, "radii");
        const auto ring = constantOf(*radii, 0), tube = constantOf(*radii, 1);
        if (!ring || !tube) return false;
        const double across = std::hypot(p->x, p->y) - *ring;
        return across * across + double(p->z) * p->z < *tube * *tube;
    }
    const auto size = vectorOf(mesh, "size");
    return size && std::abs(p->x) < std::abs(size->x) / 2 &&
           std::abs(p->y) < std::abs(size->y) / 2 && std::abs(p->z) < std::abs(size->z) / 2;
}

// Why a closed mesh seen from outside shows its inner faces, given the mirrors above it (-1 or
// 1); its own fields then mirror it as they must for that.
std::string inwardCause(bool torus, int above) {
    if (torus)
        return above > 0 ? "a Torus whose ring and tube are swept the same way winds its faces "
                           "inward"
                         : "its sweep winds its faces outward, but an odd number of mirroring "
                           "scales above it turns them inward";
    return above > 0 ? "a negative size turns its faces inward"
                     : "an odd number of mirroring scales above it turns its faces inward";
}

// The ways to show the other side of a closed mesh.
std::string closedFix(bool torus, int own, int above) {
    std::string fix;
    if (torus)
        fix =
            "sweep its tube the other way (sweep: [360, -360], the default, winds it outward; "
            "[360, 360] inward), ";
    else if (own < 0)
        fix = "make its size positive, ";
    fix += above < 0 ? "take out a mirroring scale above it"
                     : "mirror it (a MeshTransform of scale [1, 1, -1] above it)";
    return fix + " or " + kBothFaces;
}

// A closed mesh: its outer faces should show, or its inner ones to an eye inside it. meshMirror
// is the mesh modifiers' between the generator and its MeshToScene.
void judgeClosed(CheckContext& ctx, const GraphView& g, const StreamNode& mesh, const Placement& at,
                 const std::optional<Matrix4>& meshMatrix, int meshMirror) {
    const int above = at.flip * at.mirror * meshMirror, own = generatorMirror(mesh);
    const int mirrored = above * own;
    if (mirrored == 0 || !cullsOneSide(at)) return;
    const bool torus = mesh.schema->typeId == type_id::Torus;
    // Unmirrored, a torus winds its faces inward, a cube outward.
    const bool outerFront = torus ? mirrored < 0 : mirrored > 0;
    const bool inside = eyeInside(mesh, at, meshMatrix);
    const bool shownFront = inside ? !outerFront : outerFront;
    if (shownFront == (at.faces == 0)) return;
    std::string what;
    if (inside)
        what = "seen from outside: the camera's eye is inside it, and its inner faces are ";
    else if (!outerFront)
        what = "seen from inside: " + inwardCause(torus, above) + ", so its outer faces are ";
    else
        what = "seen from inside: its outer faces are ";
    ctx.warn(g, mesh.item, mesh.at, "",
             what + (shownFront ? "front" : "back") + " faces and " + cullingCause(shownFront) +
                 "; " + closedFix(torus, own, above));
}

// A plane: one side should show, the one towards the eye.
void judgePlane(CheckContext& ctx, const GraphView& g, const StreamNode& mesh, const Placement& at,
                const std::optional<Matrix4>& meshMatrix) {
    const int own = generatorMirror(mesh);
    if (at.flip == 0 || own == 0 || !meshMatrix || !cullsOneSide(at)) return;
    const Vec3 front{0, 0, own < 0 ? 1.0f : -1.0f};
    bool frontTowardsEye = false;
    if (at.billboard) {
        // In the camera's own space, where the eye looks down -z at what it shows.
        Vec3 n = turnedNormal(*meshMatrix, front);
        n.normalize();
        if (!(std::abs(n.z) > 0.9f)) return;
        frontTowardsEye = n.z > 0;
    } else {
        const auto placed = product(at.model, meshMatrix);
        if (!placed || !at.eye) return;
        const Vec3 n = turnedNormal(*placed, front);
        const Vec3 toEye = Vec3::subtract(*at.eye, Matrix4::transformPoint(*placed, {0, 0, 0}));
        const float side = Vec3::dot(toEye, n);
        // Seen edge on, neither side shows much.
        if (!(std::abs(side) > 1e-3f * toEye.length() * n.length())) return;
        frontTowardsEye = side > 0;
    }
    // A projection that mirrors the picture turns front faces into back faces.
    const bool frontShows = frontTowardsEye != (at.flip < 0);
    if (frontShows == (at.faces == 0)) return;
    ctx.warn(g, mesh.item, mesh.at, "",
             std::string("culled whole: this Plane's front faces ") +
                 (own < 0 ? "+z (its width or height is negative)"
                          : "-z (its width and height are positive)") +
                 ", and from the camera " + (frontTowardsEye ? "its front" : "its back") +
                 " shows, whose faces are " + (frontShows ? "front" : "back") + " faces, and " +
                 cullingCause(frontShows) +
                 "; turn it towards the camera, change the sign of its width (size: [-1, 1], the "
                 "default, faces +z; [1, 1] -z), mirror it in x (a MeshTransform of scale "
                 "[-1, 1, 1] above it) or " +
                 kBothFaces);
}

class FaceWalk {
public:
    FaceWalk(CheckContext& ctx, const GraphView& g) : ctx_(ctx), g_(g) {}

    // Everything the scene draws, along every path, with what each path meets on the way. An
    // explicit stack: scenes may nest thousands deep.
    void scene(int32_t root) {
        std::vector<std::pair<int32_t, Placement>> stack{{root, Placement{}}};
        while (!stack.empty() && --budget_ >= 0) {
            auto [item, at] = stack.back();
            stack.pop_back();
            if (step(g_.node(item), at))
                for (int32_t next : sceneInputs(g_, item)) stack.emplace_back(next, at);
        }
    }

private:
    // What the node does to the placement of what it draws; false when that is nothing.
    bool step(const StreamNode& n, Placement& at) {
        switch (n.schema->typeId) {
            case type_id::Camera:
                at = camera(n, at);
                return true;
            case type_id::SceneTransform:
                at.mirror *= mirrorOf(n);
                at.model = product(at.model, transformOf(n));
                return true;
            case type_id::SceneMultiply:
                return multiply(n, at);
            case type_id::SceneWireDeform:  // bent along a spline: anything may face anywhere
                at.model.reset();
                at.mirror = 0;
                return true;
            case type_id::DrawStyle: {
                const auto faces = constantOf(n, "faces");
                at.faces = !faces ? -1 : (*faces == 1 || *faces == 2) ? int(*faces) : 0;
                return true;
            }
            case type_id::MeshToScene:
                meshToScene(n, at);
                return false;
            default:
                return true;
        }
    }

    static Placement camera(const StreamNode& n, Placement at) {
        // The modelview starts afresh at the camera's view.
        at.model = Matrix4{};
        at.mirror = 1;
        const auto eye = vectorOf(n, "eye"), offset = vectorOf(n, "eyeOffset");
        at.eye = eye && offset ? std::optional(Vec3::add(*eye, *offset)) : std::nullopt;
        // The view is aspect / zoom.x wide and 1 / zoom.y high, each signed. The aspect
        // usually follows its binding, which is positive.
        const StreamParameter* aspect = parameterOf(n, "aspect");
        const int aspectSign = aspect && aspect->mode == kLinked ? 1 : signOf(n, "aspect", 0);
        at.flip = aspectSign * signOf(n, "zoom", 0) * signOf(n, "zoom", 1);
        return at;
    }

    // False when it draws no copy.
    static bool multiply(const StreamNode& n, Placement& at) {
        const auto count = constantOf(n, "count");
        if (count && *count < 1) return false;
        if (count && *count == 1) return true;  // the first copy is untransformed
        const auto t = vectorOf(n, "translation"), r = vectorOf(n, "rotation"),
                   s = vectorOf(n, "scale");
        if (t && r && s && Vec3::approxEquals(*t, {0, 0, 0}) && Vec3::approxEquals(*r, {0, 0, 0}) &&
            Vec3::approxEquals(*s, {1, 1, 1}))
            return true;
        at.model.reset();
        // Copies alternate between mirrored and not when the step mirrors.
        if (mirrorOf(n) != 1) at.mirror = 0;
        return true;
    }

    void meshToScene(const StreamNode& n, Placement at) {
        const auto billboard = constantOf(n, "billboard");
        if (!billboard || g_.inputsOf(n.item).size() != 1) return;
        if (*billboard == 1) {
            // Drawn facing the camera: the rotation and scale above it are dropped.
            at.billboard = true;
            at.mirror = 1;
        }
        // Down the mesh modifiers to the generator; the chain is as deep as the graph at most.
        std::optional<Matrix4> mesh = Matrix4{};
        int meshMirror = 1;
        int32_t item = g_.inputsOf(n.item).front().item;
        for (int32_t steps = 0; steps < g_.count(); ++steps) {
            if (g_.familyOf(item) != Family::Mesh) return;
            const StreamNode& m = g_.node(item);
            if (emptyMesh(m).empty) return;  // no faces to turn
            switch (m.schema->typeId) {
                case type_id::Torus:
                case type_id::Cube:
                    judgeClosed(ctx_, g_, m, at, mesh, meshMirror);
                    return;
                case type_id::Plane:
                    judgePlane(ctx_, g_, m, at, mesh);
                    return;
                case type_id::MeshTransform:
                    meshMirror *= mirrorOf(m);
                    mesh = product(mesh, transformOf(m));
                    break;
                case type_id::MeshExplode:
                case type_id::MeshSmoothNormals:
                case type_id::MeshCalcTBNSpace:
                    break;
                default:
                    return;
            }
            if (g_.inputsOf(item).empty()) return;
            item = g_.inputsOf(item).front().item;
        }
    }

    CheckContext& ctx_;
    const GraphView& g_;
    int64_t budget_ = kVisitBudget;
};

}  // namespace

void checkScenes(CheckContext& ctx) {
    for (const GraphView& g : ctx.graphs()) {
        const MaterialReach reach = materialReach(g);
        FaceWalk walk(ctx, g);  // one budget for all of the graph's scenes
        for (const StreamNode& n : g.graph->nodes) {
            if (n.schema->typeId == type_id::Material) checkMaterialAlpha(ctx, g, n, reach);
            if (n.schema->typeId != type_id::SceneToRender) continue;
            checkUnlitMaterials(ctx, g, n.item, reach);
            for (const StreamInput& in : g.inputsOf(n.item)) {
                if (g.familyOf(in.item) == Family::Scene) walk.scene(in.item);
            }
        }
    }
}

}  // namespace qf::authoring::check
