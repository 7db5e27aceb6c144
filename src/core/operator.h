#pragma once

// The node of the operator graph and its evaluation protocol: results are pulled (process runs
// only when dirty), changes are pushed (invalidate marks everything downstream dirty).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/class_ids.h"

namespace qf {

class DemoContext;
class LoadContext;
class ItemTable;
class ResourceMeter;

class Operator {
public:
    Operator() = default;
    Operator(const Operator&) = delete;
    Operator& operator=(const Operator&) = delete;

    // Virtual operations in their fixed order; family bases add theirs after these.
    virtual ~Operator();
    virtual void process() {}
    virtual bool isDirty() const { return dirty_; }
    virtual bool isRenderable() const { return false; }
    // revision + 1, dirty, then every output in order. No early exit for an operator that is
    // already dirty: a node reached along k paths is invalidated k times.
    virtual void invalidate();
    virtual void clearDirty() { dirty_ = false; }
    virtual int32_t getType() const = 0;
    // Reads the operator's stream record: by default its parameters' records in order.
    virtual void load(LoadContext& in);
    // Resolves linked parameters against the loader's item table.
    virtual void link(const ItemTable& items);
    // Deletes every parameter and nulls its entry; safe to call twice.
    virtual void deleteParameters();

    int32_t getRevision() const { return revision_; }

    // Connects producer as the next input of this operator (and this as its output).
    void connect(Operator* producer);
    // As connect, but inserts the producer at input position at (0..inputCount()).
    void insertInput(Operator* producer, int32_t at);

    const std::vector<Operator*>& inputs() const { return inputs_; }
    const std::vector<Operator*>& outputs() const { return outputs_; }
    int32_t inputCount() const { return static_cast<int32_t>(inputs_.size()); }
    Operator* input(int32_t i) const { return inputs_[static_cast<size_t>(i)]; }

    uint8_t parameterCount() const { return parameterCount_; }
    Operator* parameter(int32_t i) const { return parameters_[static_cast<size_t>(i)]; }
    // The parameter's name: its field's name in the schema, or its component's (x, y, z, w).
    const char* parameterName(int32_t i) const { return parameterNames_[static_cast<size_t>(i)]; }

    // The operators an invalidate of this one reaches directly: its outputs, except for
    // operators that forward the wave elsewhere (the adapters). Used by the graph checks.
    virtual std::span<Operator* const> invalidationTargets() const { return outputs_; }
    // An operator whose inputs this one reads as if they were its own (an adapter's component
    // reads its adapter's), or null. With inputs and parameters it makes the edges that must
    // form no cycle.
    virtual const Operator* readsInputsOf() const { return nullptr; }

    // The bytes of results this operator will hold, when the stream alone fixes them (constant
    // sizes); 0 when they depend on animation, links or other nodes. Checked before anything
    // is computed.
    virtual int64_t plannedResultBytes() const { return 0; }

    // The show this operator belongs to keeps count of its results and work (none for an
    // operator made outside a loaded show). Both throw a BudgetError past a budget, so call
    // them before allocating or computing.
    void attachMeter(ResourceMeter* meter) { meter_ = meter; }
    ResourceMeter* meter() const { return meter_; }
    void holdResultBytes(int64_t bytes) const;
    void spendWork(int64_t units) const;
    // The same for drawing, in drawing units (DrawingCost), before the draw.
    void spendDrawing(int64_t units) const;

    // The time and screen of the show this operator belongs to: attached by the arena that owns
    // it; an operator made outside a loaded show has none unless given one.
    void attachContext(DemoContext* context) { context_ = context; }
    DemoContext* context() const { return context_; }

protected:
    // Creates the next parameter, bound to the next parameter field of this class's schema row
    // (core/operator_schema.h), which declares it: its name, unit, limits and meaning. A class
    // binds its parameters in load order, so the row must list this one next, with this name
    // and P's kind; otherwise the program stops at once, whatever the build: the class and its
    // row disagree about the record, which no stream can put right. The factory checks that no
    // field of the row is left unbound.
    template <class P>
    P* bind(const char* name) {
        return static_cast<P*>(bindParameter(new P, name));
    }
    // Creates the next parameter, bound to no row: a vector's components.
    template <class P>
    P* addParameter(const char* name) {
        return static_cast<P*>(adoptParameter(new P, name));
    }
    // Takes ownership of p as the next parameter.
    Operator* adoptParameter(Operator* p, const char* name) {
        parameters_.push_back(p);
        parameterNames_.push_back(name);
        parameterCount_ = static_cast<uint8_t>(parameters_.size());
        p->outputs_.push_back(this);
        return p;
    }
    void addOutput(Operator* consumer) { outputs_.push_back(consumer); }

    bool dirty_ = true;
    int32_t revision_ = 1;

private:
    Operator* bindParameter(Operator* p, const char* name);

    std::vector<Operator*> inputs_;
    std::vector<Operator*> outputs_;
    std::vector<Operator*> parameters_;        // owned
    std::vector<const char*> parameterNames_;  // static strings, one per parameter
    ResourceMeter* meter_ = nullptr;
    DemoContext* context_ = nullptr;
    uint8_t parameterCount_ = 0;
};

// True when a parameter holds a value of its own: neither it nor any of its components follows
// a curve or a link.
bool hasConstantValue(const Operator& parameter);

// The loader's table of graph nodes by item number (1 to count; entry 0 holds no operator).
// Links resolve against it; a bad item number stops the load with the offset where it was read.
class ItemTable {
public:
    virtual ~ItemTable() = default;
    virtual int32_t count() const = 0;
    virtual Operator* get(int32_t item) const = 0;  // null when out of range

    // The node at item, or a stream error naming offset and role when there is none.
    Operator* resolve(int32_t item, size_t offset, const char* role) const;
    // Connects producer as an input of consumer for a linked parameter. The table checks the
    // finished graph for cycles once, and names this link (offset, role) if it closes one.
    virtual void connectLinked(Operator* consumer, Operator* producer, size_t offset,
                               const char* role) const = 0;
};

}  // namespace qf
