// [SECTION] corner records and their grouping by exact position
// [SECTION] cluster search and normal averaging
// [SECTION] process

#include "mesh/mesh_smooth_normals.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/point_kd_tree.h"
#include "base/scalar_math.h"

namespace qf {

namespace {

// Work units of a corner found by a box query, and of one comparison of two face normals
// (measured on crowded clusters, where these dominate).
constexpr int64_t kWorkPerFound = 4;
constexpr int64_t kWorkPerComparison = 6;

// [SECTION] corner records and their grouping by exact position

// One triangle or quad corner.
struct CornerRecord {
    int32_t vertex;            // index into the mesh's vertices
    int32_t triangleStart;     // first vertex of its triangle, or -1 for a quad corner
    int32_t quadStart;         // first vertex of its quad, or -1 for a triangle corner
    int32_t nextSamePosition;  // next corner at exactly this position, or -1
    bool done;                 // its cluster has been smoothed
};

// Position bits with -0 folded into +0, so that equal floats give equal keys.
uint32_t keyBits(float f) {
    return std::bit_cast<uint32_t>(f == 0.0f ? 0.0f : f);
}

struct PositionKey {
    uint32_t x, y, z;
    bool operator==(const PositionKey&) const = default;
};

PositionKey keyOf(const Vec3& p) {
    return {keyBits(p.x), keyBits(p.y), keyBits(p.z)};
}

uint64_t hashKey(const PositionKey& k) {
    uint64_t h = (uint64_t{k.x} << 32 | k.y) * 0x9e3779b97f4a7c15ull;
    h ^= (h >> 29) + uint64_t{k.z} * 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 32);
}

// Links corners at bit-identical positions into chains (array order kept) and returns the
// chain heads. The point tree then holds one node per distinct position: duplicates in a
// never-rebalanced tree form a chain, so a mesh collapsed to one point would make insertion
// quadratic.
std::vector<int32_t> groupByPosition(std::vector<CornerRecord>& corners,
                                     const std::vector<MeshVertex>& vertices) {
    const auto count = corners.size();
    std::vector<PositionKey> keys(count);
    for (size_t i = 0; i < count; ++i) {
        keys[i] = keyOf(vertices[static_cast<size_t>(corners[i].vertex)].position);
    }
    size_t tableSize = 16;
    while (tableSize < 2 * count) tableSize *= 2;
    std::vector<int32_t> table(tableSize, -1);  // open addressing: the head of each position
    std::vector<int32_t> tail(count, -1);
    std::vector<int32_t> heads;
    for (size_t i = 0; i < count; ++i) {
        size_t slot = hashKey(keys[i]) & (tableSize - 1);
        while (true) {
            const int32_t head = table[slot];
            if (head < 0) {
                table[slot] = static_cast<int32_t>(i);
                tail[i] = static_cast<int32_t>(i);
                heads.push_back(static_cast<int32_t>(i));
                break;
            }
            const auto h = static_cast<size_t>(head);
            if (keys[h] == keys[i]) {
                corners[static_cast<size_t>(tail[h])].nextSamePosition = static_cast<int32_t>(i);
                tail[h] = static_cast<int32_t>(i);
                break;
            }
            slot = (slot + 1) & (tableSize - 1);
        }
    }
    return heads;
}

// Reorders the group heads so that inserting them in this order builds a balanced tree: the
// median on the level's axis first, then the lower half, then the upper half (pre-order).
// Inserted in mesh order, neighbouring positions would build a tree as deep as the mesh is
// long; in pre-order, consecutive inserts also walk shared paths, which keeps them in cache.
// Heads at a NaN position are dropped: no box query can find them.
void balancedInsertionOrder(std::vector<int32_t>& heads, const std::vector<CornerRecord>& corners,
                            const std::vector<MeshVertex>& vertices) {
    // Positions copied beside their heads, so the partitioning below reads one array.
    struct Keyed {
        float p[3];
        int32_t head;
    };
    std::vector<Keyed> items;
    items.reserve(heads.size());
    for (int32_t h : heads) {
        const Vec3& p =
            vertices[static_cast<size_t>(corners[static_cast<size_t>(h)].vertex)].position;
        if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) continue;
        items.push_back({{p.x, p.y, p.z}, h});
    }
    struct Range {
        size_t begin, end;
        int axis;
    };
    heads.clear();
    std::vector<Range> pending{{0, items.size(), 0}};
    while (!pending.empty()) {
        const Range r = pending.back();
        pending.pop_back();
        if (r.begin == r.end) continue;
        const auto first = items.begin() + static_cast<ptrdiff_t>(r.begin);
        const auto last = items.begin() + static_cast<ptrdiff_t>(r.end);
        const auto mid = first + (last - first) / 2;
        const int axis = r.axis;
        std::nth_element(first, mid, last,
                         [axis](const Keyed& a, const Keyed& b) { return a.p[axis] < b.p[axis]; });
        const float median = mid->p[axis];
        // The tree sends keys equal to a node's to its right, so the node must be the first
        // of its equals: everything strictly below goes left.
        const auto split =
            std::partition(first, last, [&](const Keyed& k) { return k.p[axis] < median; });
        std::iter_swap(
            split, std::find_if(split, last, [&](const Keyed& k) { return k.p[axis] == median; }));
        heads.push_back(split->head);
        const size_t at = r.begin + static_cast<size_t>(split - first);
        const int next = axis == 2 ? 0 : axis + 1;
        pending.push_back({at + 1, r.end, next});  // popped after the lower half
        pending.push_back({r.begin, at, next});
    }
}

Vec3 faceNormalOf(const CornerRecord& c, const MeshVertex* v) {
    if (c.triangleStart >= 0) {
        const MeshVertex* t = v + c.triangleStart;
        return triangleNormal(t[0].position, t[1].position, t[2].position);
    }
    const MeshVertex* q = v + c.quadStart;
    return quadNormal(q[0].position, q[1].position, q[2].position, q[3].position);
}

bool sameNormalBits(const Vec3& a, const Vec3& b) {
    return std::memcmp(&a, &b, sizeof(Vec3)) == 0;
}

// Floats in [-1, 1] as ordered integers, and back.
int32_t orderKey(float f) {
    const auto bits = std::bit_cast<uint32_t>(f);
    return bits & 0x80000000u ? -static_cast<int32_t>(bits & 0x7fffffffu)
                              : static_cast<int32_t>(bits);
}
float fromOrderKey(int32_t key) {
    return key >= 0 ? std::bit_cast<float>(static_cast<uint32_t>(key))
                    : std::bit_cast<float>(static_cast<uint32_t>(-key) | 0x80000000u);
}

// acos(d) < crease, for float d, is d >= lowest && d <= 1: acos does not rise on [-1, 1] and
// is NaN outside it. The lowest such d is found once per process, so the comparisons of
// crowded clusters cost a compare instead of an acos each, with the same outcome.
struct CreaseTest {
    float lowest = 2.0f;  // above 1: no dot product passes

    explicit CreaseTest(float crease) {
        if (!(std::acos(1.0f) < crease)) return;
        int32_t lo = orderKey(-1.0f), hi = orderKey(1.0f);  // acos(fromOrderKey(hi)) < crease
        while (lo < hi) {
            const int32_t mid = lo + (hi - lo) / 2;
            if (std::acos(fromOrderKey(mid)) < crease) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        lowest = fromOrderKey(hi);
    }
    bool within(float dot) const { return dot >= lowest && dot <= 1.0f; }
};

// [SECTION] cluster search and normal averaging

// Every triangle corner, then every quad corner, in vertex order.
std::vector<CornerRecord> cornersOf(const Mesh& mesh) {
    std::vector<CornerRecord> corners;
    corners.reserve(static_cast<size_t>(3 * mesh.triangleCount + 4 * mesh.quadCount));
    for (int32_t t = 0, i = mesh.triangleStart(); t < mesh.triangleCount; ++t, i += 3) {
        for (int32_t k = 0; k < 3; ++k) corners.push_back({i + k, i, -1, -1, false});
    }
    for (int32_t q = 0, i = mesh.quadStart(); q < mesh.quadCount; ++q, i += 4) {
        for (int32_t k = 0; k < 4; ++k) corners.push_back({i + k, -1, i, -1, false});
    }
    return corners;
}

// The corners near a corner, found in a point tree of the distinct corner positions.
class CornerSearch {
public:
    CornerSearch(std::vector<CornerRecord>& corners, const std::vector<MeshVertex>& vertices,
                 const Operator& owner)
        : corners_(corners), vertices_(vertices), owner_(owner) {
        std::vector<int32_t> heads = groupByPosition(corners, vertices);
        balancedInsertionOrder(heads, corners, vertices);
        for (int32_t h : heads) {
            CornerRecord& c = corners[static_cast<size_t>(h)];
            tree_.insert(vertices[static_cast<size_t>(c.vertex)].position, &c);
        }
    }

    // The corners within the box around corner's position, in the tree's order.
    const std::vector<CornerRecord*>& around(const CornerRecord& corner) {
        const Vec3 margin{EPSILON, EPSILON, EPSILON};
        const Vec3& p = vertices_[static_cast<size_t>(corner.vertex)].position;
        found_.clear();
        tree_.queryBox(p - margin, p + margin, found_);
        cluster_.clear();
        for (int32_t i = 0; i < found_.count(); ++i) {
            for (auto* c = found_.pointerAt<CornerRecord>(i); c;
                 c = c->nextSamePosition < 0 ? nullptr : &corners_[size_t(c->nextSamePosition)]) {
                cluster_.push_back(c);
            }
        }
        owner_.spendWork(kWorkPerFound * static_cast<int64_t>(cluster_.size()));
        return cluster_;
    }

    size_t indexOf(const CornerRecord* c) const { return static_cast<size_t>(c - corners_.data()); }

private:
    std::vector<CornerRecord>& corners_;
    const std::vector<MeshVertex>& vertices_;
    const Operator& owner_;
    PointKdTree tree_;
    PtrList found_;
    std::vector<CornerRecord*> cluster_;
};

// Every cluster a corner belongs to rewrites its normal, so only the last one counts. Where
// clusters overlap (corners crowded closer than the box), this first pass finds each corner's
// last cluster, so that the second averages each corner once, there.
struct ClusterPlan {
    std::vector<int32_t> starts;       // the corner that starts each cluster
    std::vector<int32_t> lastCluster;  // by corner: the last cluster that holds it
};

ClusterPlan planClusters(std::vector<CornerRecord>& corners, CornerSearch& search) {
    ClusterPlan plan{{}, std::vector<int32_t>(corners.size(), -1)};
    for (CornerRecord& corner : corners) {
        if (corner.done) continue;
        const auto index = static_cast<int32_t>(plan.starts.size());
        plan.starts.push_back(static_cast<int32_t>(search.indexOf(&corner)));
        for (CornerRecord* c : search.around(corner)) {
            c->done = true;
            plan.lastCluster[search.indexOf(c)] = index;
        }
    }
    return plan;
}

// Gives the members of a cluster that end in it their averaged normals.
class ClusterSmoother {
public:
    ClusterSmoother(const CreaseTest& crease, const Operator& owner)
        : crease_(crease), owner_(owner) {}

    // The cluster found for the plan's cluster `index`.
    void smooth(const std::vector<CornerRecord*>& cluster, int32_t index, const ClusterPlan& plan,
                const CornerSearch& search, MeshVertex* v) {
        normals_.clear();
        endsHere_.clear();
        int64_t finals = 0;
        for (CornerRecord* c : cluster) {
            normals_.push_back(faceNormalOf(*c, v));
            const bool last = plan.lastCluster[search.indexOf(c)] == index;
            endsHere_.push_back(last);
            finals += last;
        }
        const auto size = static_cast<int64_t>(cluster.size());
        if (finals == 0) return;
        if (size <= 64) {
            owner_.spendWork(kWorkPerComparison * finals * size);
            for (size_t j = 0; j < cluster.size(); ++j) {
                if (endsHere_[j]) v[cluster[j]->vertex].normal = average(j);
            }
            return;
        }
        smoothLarge(cluster, v);
    }

private:
    // The averaged normal of cluster member j: its own face normal plus those of the other
    // members within the crease angle, in list order.
    Vec3 average(size_t j) const {
        const Vec3& nj = normals_[j];
        Vec3 sum = nj;
        int32_t n = 1;
        for (size_t k = 0; k < normals_.size(); ++k) {
            if (k == j) continue;
            const Vec3& nk = normals_[k];
            if (Vec3::approxEquals(nj, nk) || crease_.within(Vec3::dot(nj, nk))) {
                sum += nk;
                ++n;
            }
        }
        sum = sum * (1.0f / static_cast<float>(n));
        sum.normalize();
        return sum;
    }

    bool sameNormal(size_t a, size_t b) const {
        return sameNormalBits(normals_[size_t(byNormal_[a])], normals_[size_t(byNormal_[b])]);
    }

    // A large cluster: members with bit-identical face normals get the same average (up to the
    // order of the sum), so it is computed once per distinct normal.
    void smoothLarge(const std::vector<CornerRecord*>& cluster, MeshVertex* v) {
        const auto size = static_cast<int64_t>(cluster.size());
        byNormal_.resize(cluster.size());
        for (size_t j = 0; j < byNormal_.size(); ++j) byNormal_[j] = static_cast<int32_t>(j);
        auto normalKey = [&](int32_t j) {
            const Vec3& n = normals_[static_cast<size_t>(j)];
            return std::array<uint32_t, 3>{std::bit_cast<uint32_t>(n.x),
                                           std::bit_cast<uint32_t>(n.y),
                                           std::bit_cast<uint32_t>(n.z)};
        };
        owner_.spendWork(size * 8);
        std::ranges::sort(byNormal_, {}, normalKey);
        // The groups of equal normals that hold a member ending here.
        int64_t needed = 0;
        for (size_t first = 0, j = 0; j <= byNormal_.size(); ++j) {
            if (j < byNormal_.size() && (j == first || sameNormal(j, first))) continue;
            for (size_t k = first; k < j; ++k) {
                if (endsHere_[size_t(byNormal_[k])]) {
                    ++needed;
                    break;
                }
            }
            first = j;
        }
        owner_.spendWork(kWorkPerComparison * needed * size);
        Vec3 result;
        bool computed = false;
        size_t groupStart = 0;
        for (size_t j = 0; j < byNormal_.size(); ++j) {
            const auto member = static_cast<size_t>(byNormal_[j]);
            if (j == 0 || !sameNormal(j, j - 1)) {
                groupStart = j;
                computed = false;
            }
            if (!endsHere_[member]) continue;
            if (!computed) {
                // Each group's average comes from its first member.
                result = average(static_cast<size_t>(byNormal_[groupStart]));
                computed = true;
            }
            v[cluster[member]->vertex].normal = result;
        }
    }

    const CreaseTest& crease_;
    const Operator& owner_;
    std::vector<Vec3> normals_;
    std::vector<char> endsHere_;  // whether the cluster's member j ends in this cluster
    std::vector<int32_t> byNormal_;
};

}  // namespace

// [SECTION] process

void MeshSmoothNormals::process() {
    MeshOperator* source = startModifyingInput();
    if (!source) return;
    copyMeshFrom(*source);
    creaseRadians_ = static_cast<float>(creaseAngle_->getValue()) * PI / 180.0f;
    const CreaseTest crease(creaseRadians_);

    std::vector<CornerRecord> corners = cornersOf(mesh_);
    if (corners.empty()) return;
    // Grouping, ordering and building the tree: a few steps per corner.
    spendWork(32 * static_cast<int64_t>(corners.size()));
    CornerSearch search(corners, mesh_.vertices, *this);
    const ClusterPlan plan = planClusters(corners, search);
    ClusterSmoother smoother(crease, *this);
    for (size_t index = 0; index < plan.starts.size(); ++index) {
        const auto& cluster = search.around(corners[static_cast<size_t>(plan.starts[index])]);
        // A NaN position finds nothing, not even itself: it keeps its normal.
        if (cluster.empty()) continue;
        smoother.smooth(cluster, static_cast<int32_t>(index), plan, search, mesh_.vertices.data());
    }
}

}  // namespace qf
