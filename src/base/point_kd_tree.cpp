#include "base/point_kd_tree.h"

#include <utility>
#include <vector>

namespace qf {

PointKdTree::PointKdTree(PointKdTree&& other) noexcept
    : root_(std::exchange(other.root_, nullptr)) {}

PointKdTree& PointKdTree::operator=(PointKdTree&& other) noexcept {
    if (this != &other) {
        deleteAll();
        root_ = std::exchange(other.root_, nullptr);
    }
    return *this;
}

PointKdTree::~PointKdTree() {
    deleteAll();
}

void PointKdTree::deleteAll() {
    // Rotates each left child up until the top node has none, then deletes it and moves on
    // to its right subtree: the left subtree goes first, with no stack however deep the tree.
    Node* node = root_;
    while (node) {
        if (Node* left = node->left) {
            node->left = left->right;
            left->right = node;
            node = left;
        } else {
            Node* right = node->right;
            delete node;
            node = right;
        }
    }
    root_ = nullptr;
}

void PointKdTree::insert(const Vec3& point, void* payload) {
    const float p[3] = {point.x, point.y, point.z};
    Node** slot = &root_;
    int axis = 0;  // depth mod 3
    while (Node* node = *slot) {
        slot = node->key[axis] > p[axis] ? &node->left : &node->right;
        axis = axis == 2 ? 0 : axis + 1;
    }
    *slot = new Node{{p[0], p[1], p[2]}, payload, nullptr, nullptr};
}

void PointKdTree::queryBox(const Vec3& lo, const Vec3& hi, PtrList& results) const {
    if (!root_) return;
    const float l[3] = {lo.x, lo.y, lo.z};
    const float h[3] = {hi.x, hi.y, hi.z};
    struct Pending {
        const Node* node;
        int axis;
    };
    // Subtrees still to visit, the next one on top; right is pushed before left so that the
    // left subtree is reported first.
    std::vector<Pending> pending;
    pending.push_back({root_, 0});
    while (!pending.empty()) {
        const auto [node, axis] = pending.back();
        pending.pop_back();
        const float* k = node->key;
        if (l[0] <= k[0] && k[0] <= h[0] && l[1] <= k[1] && k[1] <= h[1] && l[2] <= k[2] &&
            k[2] <= h[2]) {
            results.appendPointer(node->payload);
        }
        const int next = axis == 2 ? 0 : axis + 1;
        if (node->right && h[axis] >= k[axis]) pending.push_back({node->right, next});
        if (node->left && k[axis] >= l[axis]) pending.push_back({node->left, next});
    }
}

}  // namespace qf
