#include "core/operator.h"

#include <string>
#include <unordered_set>

#include "core/stream_reader.h"

namespace qf {

Operator::~Operator() {
    deleteParameters();
}

void Operator::invalidate() {
    ++revision_;
    dirty_ = true;
    // Index loop: an output's invalidate never changes this list, but stay safe if it did.
    for (size_t i = 0; i < outputs_.size(); ++i) {
        if (outputs_[i]) outputs_[i]->invalidate();
    }
}

void Operator::load(LoadContext& in) {
    for (Operator* p : parameters_) p->load(in);
}

void Operator::link(const ItemTable& items) {
    for (Operator* p : parameters_) p->link(items);
}

void Operator::registerAsOutput() {
    for (Operator* p : parameters_) p->outputs_.push_back(this);
}

void Operator::deleteParameters() {
    for (Operator*& p : parameters_) {
        delete p;
        p = nullptr;
    }
}

void Operator::connect(Operator* producer) {
    inputs_.push_back(producer);
    producer->outputs_.push_back(this);
}

void Operator::insertInput(Operator* producer, int32_t at) {
    inputs_.insert(inputs_.begin() + at, producer);
    producer->outputs_.push_back(this);
}

Operator* ItemTable::resolve(int32_t item, size_t offset, const char* role) const {
    Operator* op = get(item);
    if (!op) {
        throw StreamError(offset, std::string(role) + " names item " + std::to_string(item) +
                                      ", but the items are 1 to " + std::to_string(count()));
    }
    return op;
}

void ItemTable::connectChecked(Operator* consumer, Operator* producer, size_t offset,
                               const char* role) const {
    // The new edge runs producer -> consumer; it closes a cycle when the consumer already
    // reaches the producer.
    if (consumer == producer || reaches(consumer, producer)) {
        throw StreamError(offset, std::string(role) + " makes the graph cyclic");
    }
    consumer->connect(producer);
}

bool reaches(const Operator* start, const Operator* target) {
    std::vector<const Operator*> stack{start};
    std::unordered_set<const Operator*> seen{start};
    while (!stack.empty()) {
        const Operator* op = stack.back();
        stack.pop_back();
        for (const Operator* next : op->invalidationTargets()) {
            if (!next) continue;
            if (next == target) return true;
            if (seen.insert(next).second) stack.push_back(next);
        }
    }
    return false;
}

}  // namespace qf
