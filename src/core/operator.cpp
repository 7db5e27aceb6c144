/*
 * Records each graph edge at both ends, so that invalidate can follow outputs downstream and
 * consumers can read their inputs. An operator owns its parameters, which load and link in the
 * order they were bound; inputs and outputs are borrowed pointers that are not freed here.
 */
#include "core/operator.h"

#include <cstring>
#include <string>

#include "core/operator_schema.h"
#include "core/resource_meter.h"
#include "core/stream_reader.h"

namespace qf {

Operator::~Operator() {
    // Virtual dispatch has already fallen back to Operator here, so an override of
    // deleteParameters in a derived class is not called.
    deleteParameters();
}

void Operator::invalidate() {
    ++revision_;
    dirty_ = true;
    // Index loop: an output's invalidate never changes this list, but stay safe if it did.
    for (size_t i = 0; i < outputs_.size(); ++i) {
        // Recursion ends only because the graph has no cycles; no visited mark would stop it.
        if (outputs_[i]) outputs_[i]->invalidate();
    }
}

void Operator::load(LoadContext& in) {
    for (Operator* p : parameters_) p->load(in);
}

void Operator::link(const ItemTable& items) {
    for (Operator* p : parameters_) p->link(items);
}

void Operator::deleteParameters() {
    // Entries become null but parameterCount_ stays, so load and link, which do not test for null,
    // must not run afterwards.
    for (Operator*& p : parameters_) {
        delete p;
        p = nullptr;
    }
}

Operator* Operator::bindParameter(Operator* p, const char* name) {
    // Called while the class is being built: getType is already the class's own.
    const ClassSchema* row = findClass(getType());
    const FieldSchema* field = nullptr;
    int32_t index = 0;
    for (const FieldSchema& f : row ? row->fields : std::span<const FieldSchema>{}) {
        // The index advances only on Parameter fields: with two parameters bound, the third such
        // field is chosen, whatever other kinds lie between.
        if (f.kind == FieldKind::Parameter && index++ == parameterCount_) {
            field = &f;
            break;
        }
    }
    const auto kind = static_cast<ParamKind>(p->getType());
    if (!field || std::strcmp(field->name, name) != 0 || field->param != kind) {
        failSchemaMismatch(
            std::string(row ? row->name : "a class without a schema row") + " binds parameter " +
            std::to_string(parameterCount_) + " as '" + name + "' (" + paramKindName(kind) +
            "), but its schema row has " +
            (field ? "'" + std::string(field->name) + "' (" + paramKindName(field->param) + ")"
                   : std::string("no more parameters")) +
            " there");
    }
    // Stores the row's own string, because the factory later compares name pointers, not
    // characters.
    return adoptParameter(p, field->name);
}

void Operator::holdResultBytes(int64_t bytes) const {
    if (meter_) meter_->hold(this, bytes);
}

void Operator::spendWork(int64_t units) const {
    if (meter_) meter_->spend(this, units);
}

void Operator::spendDrawing(int64_t units) const {
    if (meter_) meter_->spendDrawing(this, units);
}

void Operator::connect(Operator* producer) {
    inputs_.push_back(producer);
    producer->outputs_.push_back(this);
}

void Operator::insertInput(Operator* producer, int32_t at) {
    // Position inputCount() appends; the producer's output list gains this consumer at its end
    // either way.
    inputs_.insert(inputs_.begin() + at, producer);
    producer->outputs_.push_back(this);
}

bool hasConstantValue(const Operator& parameter) {
    if (parameter.inputCount() != 0) return false;
    for (int32_t i = 0; i < parameter.parameterCount(); ++i) {
        // Entries nulled by deleteParameters are skipped.
        if (parameter.parameter(i) && !hasConstantValue(*parameter.parameter(i))) return false;
    }
    return true;
}

Operator* ItemTable::resolve(int32_t item, size_t offset, const char* role) const {
    Operator* op = get(item);
    if (!op) {
        throw StreamError(offset, std::string(role) + " names item " + std::to_string(item) +
                                      ", but the items are 1 to " + std::to_string(count()));
    }
    return op;
}

}  // namespace qf
