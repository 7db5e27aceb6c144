#include "base/ptr_list.h"

#include <cstdlib>
#include <new>

namespace qf {

namespace {
uint8_t* allocate(int32_t bytes) {
    auto* p = static_cast<uint8_t*>(std::malloc(bytes > 0 ? static_cast<size_t>(bytes) : 1));
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

PtrList::PtrList(int32_t elementSize)
    : elementSize_(elementSize), capacity_(32 * elementSize), data_(allocate(capacity_)) {}

PtrList::PtrList(const PtrList& other)
    : elementSize_(other.elementSize_),
      count_(other.count_),
      capacity_(other.capacity_),
      data_(allocate(other.capacity_)) {
    std::memcpy(data_, other.data_, static_cast<size_t>(count_) * elementSize_);
}

PtrList& PtrList::operator=(const PtrList& other) {
    if (this == &other) return *this;
    uint8_t* fresh = allocate(other.capacity_);
    std::memcpy(fresh, other.data_, static_cast<size_t>(other.count_) * other.elementSize_);
    std::free(data_);
    data_ = fresh;
    elementSize_ = other.elementSize_;
    count_ = other.count_;
    capacity_ = other.capacity_;
    return *this;
}

PtrList::~PtrList() {
    std::free(data_);
}

void PtrList::insert(int32_t n, const void* source, int32_t at) {
    if (n == 0) return;
    const int64_t size = elementSize_;
    const int64_t added = n * size;
    // Grow when the new elements would fill the storage. The odd formula is kept as is:
    // stored lists rely on it (a 4-byte list grows from 128 to 504 bytes at the 32nd element).
    if (count_ * size >= capacity_ - added) {
        int64_t grown = 2 * (capacity_ + std::llabs(capacity_ - added));
        // A large insert could still outrun the formula; never hand out too little room.
        while (grown < (count_ + n + 1) * size) grown *= 2;
        uint8_t* fresh = allocate(static_cast<int32_t>(grown));
        std::memcpy(fresh, data_, static_cast<size_t>(count_ * size));
        std::free(data_);
        data_ = fresh;
        capacity_ = static_cast<int32_t>(grown);
    }
    if (count_ > 0 && at < count_) {
        std::memmove(data_ + (at + n) * size, data_ + at * size,
                     static_cast<size_t>((count_ - at) * size));
    }
    std::memcpy(data_ + at * size, source, static_cast<size_t>(added));
    count_ += n;
}

void PtrList::remove(int32_t i) {
    if (i < 0 || i >= count_) return;
    std::memmove(data_ + static_cast<size_t>(i) * elementSize_,
                 data_ + static_cast<size_t>(i + 1) * elementSize_,
                 static_cast<size_t>(count_ - i - 1) * elementSize_);
    --count_;
}

int32_t PtrList::indexOfPointer(const void* p) const {
    for (int32_t i = 0; i < count_; ++i) {
        if (pointerAt<void>(i) == p) return i;
    }
    return -1;
}

}  // namespace qf
