#pragma once

#include "base/ptr_list.h"
#include "base/vector.h"

namespace qf {

// A 3-d tree of points, each carrying a caller-owned payload pointer, for finding the points
// inside a box. Never rebalanced: its shape follows the insertion order, so inserting sorted
// points makes a chain as deep as the point count. Walks are therefore iterative.
class PointKdTree {
public:
    PointKdTree() = default;
    PointKdTree(const PointKdTree&) = delete;
    PointKdTree& operator=(const PointKdTree&) = delete;
    PointKdTree(PointKdTree&& other) noexcept;
    PointKdTree& operator=(PointKdTree&& other) noexcept;
    // Deletes every node; payloads are not touched.
    ~PointKdTree();

    // Adds a node keyed by a copy of point; duplicates are allowed.
    void insert(const Vec3& point, void* payload);
    // Appends to results (with appendPointer) the payload of every node with
    // lo <= key <= hi on all three axes, in tree order: a node, then its left subtree,
    // then its right subtree.
    void queryBox(const Vec3& lo, const Vec3& hi, PtrList& results) const;
    bool empty() const { return root_ == nullptr; }

private:
    struct Node {
        float key[3];
        void* payload;
        Node* left;   // keys below this one on the node's axis
        Node* right;  // keys equal or above
    };

    void deleteAll();

    Node* root_ = nullptr;
};

}  // namespace qf
