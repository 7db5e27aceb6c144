// [SECTION] corner records and their grouping by exact position
// [SECTION] process: cluster search and normal averaging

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

}  // namespace

// [SECTION] process: cluster search and normal averaging

void MeshSmoothNormals::process() {
    MeshOperator* source = startModifyingInput();
    if (!source) return;
    copyMeshFrom(*source);
    creaseRadians_ = static_cast<float>(creaseAngle_->getValue()) * PI / 180.0f;
    const CreaseTest crease(creaseRadians_);

    std::vector<CornerRecord> corners;
    corners.reserve(static_cast<size_t>(3 * mesh_.triangleCount + 4 * mesh_.quadCount));
    for (int32_t t = 0, i = mesh_.triangleStart(); t < mesh_.triangleCount; ++t, i += 3) {
        for (int32_t k = 0; k < 3; ++k) corners.push_back({i + k, i, -1, -1, false});
    }
    for (int32_t q = 0, i = mesh_.quadStart(); q < mesh_.quadCount; ++q, i += 4) {
        for (int32_t k = 0; k < 4; ++k) corners.push_back({i + k, -1, i, -1, false});
    }
    if (corners.empty()) return;
    // Grouping, ordering and building the tree: a few steps per corner.
    spendWork(32 * static_cast<int64_t>(corners.size()));

    std::vector<int32_t> heads = groupByPosition(corners, mesh_.vertices);
    balancedInsertionOrder(heads, corners, mesh_.vertices);
    PointKdTree tree;
    for (int32_t h : heads) {
        const CornerRecord& c = corners[static_cast<size_t>(h)];
        tree.insert(mesh_.vertices[static_cast<size_t>(c.vertex)].position,
                    &corners[static_cast<size_t>(h)]);
    }

    MeshVertex* v = mesh_.vertices.data();
    const Vec3 margin{EPSILON, EPSILON, EPSILON};
    PtrList found;
    std::vector<CornerRecord*> cluster;
    // The corners within the box around corner's position, in the tree's order.
    auto query = [&](const CornerRecord& corner) {
        const Vec3& p = v[corner.vertex].position;
        found.clear();
        tree.queryBox(p - margin, p + margin, found);
        cluster.clear();
        for (int32_t i = 0; i < found.count(); ++i) {
            for (auto* c = found.pointerAt<CornerRecord>(i); c;
                 c = c->nextSamePosition < 0 ? nullptr : &corners[size_t(c->nextSamePosition)]) {
                cluster.push_back(c);
            }
        }
        spendWork(kWorkPerFound * static_cast<int64_t>(cluster.size()));
    };

    // Every cluster a corner belongs to rewrites its normal, so only the last one counts. Where
    // clusters overlap (corners crowded closer than the box), the first pass finds each
    // corner's last cluster and the second averages each corner once, there.
    std::vector<int32_t> lastCluster(corners.size(), -1);
    std::vector<int32_t> queried;  // the corner that started each cluster
    for (CornerRecord& corner : corners) {
        if (corner.done) continue;
        query(corner);
        const auto index = static_cast<int32_t>(queried.size());
        queried.push_back(static_cast<int32_t>(&corner - corners.data()));
        for (CornerRecord* c : cluster) {
            c->done = true;
            lastCluster[static_cast<size_t>(c - corners.data())] = index;
        }
    }

    std::vector<Vec3> normals;
    std::vector<char> endsHere;  // whether the cluster's member j ends in this cluster
    std::vector<int32_t> byNormal;
    // The averaged normal of cluster member j: its own face normal plus those of the other
    // members within the crease angle, in list order.
    auto average = [&](size_t j) {
        const Vec3& nj = normals[j];
        Vec3 sum = nj;
        int32_t n = 1;
        for (size_t k = 0; k < normals.size(); ++k) {
            if (k == j) continue;
            const Vec3& nk = normals[k];
            if (Vec3::approxEquals(nj, nk) || crease.within(Vec3::dot(nj, nk))) {
                sum += nk;
                ++n;
            }
        }
        sum = sum * (1.0f / static_cast<float>(n));
        sum.normalize();
        return sum;
    };

    for (size_t index = 0; index < queried.size(); ++index) {
        query(corners[static_cast<size_t>(queried[index])]);
        // A NaN position finds nothing, not even itself: it keeps its normal.
        if (cluster.empty()) continue;
        normals.clear();
        endsHere.clear();
        int64_t finals = 0;
        for (CornerRecord* c : cluster) {
            normals.push_back(faceNormalOf(*c, v));
            const bool last =
                lastCluster[static_cast<size_t>(c - corners.data())] == static_cast<int32_t>(index);
            endsHere.push_back(last);
            finals += last;
        }
        const auto size = static_cast<int64_t>(cluster.size());
        if (finals == 0) continue;

        if (size <= 64) {
            spendWork(kWorkPerComparison * finals * size);
            for (size_t j = 0; j < cluster.size(); ++j) {
                if (endsHere[j]) v[cluster[j]->vertex].normal = average(j);
            }
            continue;
        }
        // A large cluster: members with bit-identical face normals get the same average
        // (up to the order of the sum), so it is computed once per distinct normal.
        byNormal.resize(cluster.size());
        for (size_t j = 0; j < byNormal.size(); ++j) byNormal[j] = static_cast<int32_t>(j);
        auto normalKey = [&](int32_t j) {
            const Vec3& n = normals[static_cast<size_t>(j)];
            return std::array<uint32_t, 3>{std::bit_cast<uint32_t>(n.x),
                                           std::bit_cast<uint32_t>(n.y),
                                           std::bit_cast<uint32_t>(n.z)};
        };
        spendWork(size * 8);
        std::ranges::sort(byNormal, {}, normalKey);
        // The groups of equal normals that hold a member ending here.
        int64_t needed = 0;
        for (size_t first = 0, j = 0; j <= byNormal.size(); ++j) {
            if (j < byNormal.size() &&
                (j == first ||
                 sameNormalBits(normals[size_t(byNormal[j])], normals[size_t(byNormal[first])]))) {
                continue;
            }
            for (size_t k = first; k < j; ++k) {
                if (endsHere[size_t(byNormal[k])]) {
                    ++needed;
                    break;
                }
            }
            first = j;
        }
        spendWork(kWorkPerComparison * needed * size);
        Vec3 result;
        bool computed = false;
        size_t groupStart = 0;
        for (size_t j = 0; j < byNormal.size(); ++j) {
            const auto member = static_cast<size_t>(byNormal[j]);
            if (j == 0 || !sameNormalBits(normals[member], normals[size_t(byNormal[j - 1])])) {
                groupStart = j;
                computed = false;
            }
            if (!endsHere[member]) continue;
            if (!computed) {
                // Each group's average comes from its first member.
                result = average(static_cast<size_t>(byNormal[groupStart]));
                computed = true;
            }
            v[cluster[member]->vertex].normal = result;
        }
    }
}

}  // namespace qf
