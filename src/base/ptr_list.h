#pragma once

#include <cstdint>
#include <cstring>

namespace qf {

// Growable array of fixed-size elements (pointers almost everywhere). The list owns its
// storage only; whether pointed-to objects are owned is up to whoever holds the list.
// Capacity is kept in bytes and grows by the rule shows depend on: see insert().
class PtrList {
public:
    explicit PtrList(int32_t elementSize = sizeof(void*));
    PtrList(const PtrList& other);
    PtrList& operator=(const PtrList& other);  // assign: same element size, count and capacity
    ~PtrList();

    // Inserts n elements copied from source before index at (at == count appends).
    void insert(int32_t n, const void* source, int32_t at);
    void append(const void* element) { insert(1, element, count_); }
    // Drops element i; an index at or beyond count changes nothing.
    void remove(int32_t i);
    void clear() { count_ = 0; }

    // Address of element i; i must be below count.
    void* get(int32_t i) const { return data_ + static_cast<size_t>(i) * elementSize_; }
    int32_t count() const { return count_; }
    int32_t capacityBytes() const { return capacity_; }
    int32_t elementSize() const { return elementSize_; }

    // Pointer-list conveniences: the element is the pointer value itself.
    void appendPointer(const void* p) { append(&p); }
    template <class T>
    T* pointerAt(int32_t i) const {
        void* p;
        std::memcpy(&p, get(i), sizeof p);
        return static_cast<T*>(p);
    }
    // Index of the first element holding pointer p, or -1.
    int32_t indexOfPointer(const void* p) const;

private:
    int32_t elementSize_;
    int32_t count_ = 0;
    int32_t capacity_ = 0;  // bytes
    uint8_t* data_ = nullptr;
};

}  // namespace qf
