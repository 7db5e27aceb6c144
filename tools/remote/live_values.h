#pragma once

// The values of a loaded show as a remote control reaches them: an address (source_address.h)
// names a node's field, a component of it, a curve key's part or a clip's time, and a new value
// goes into the graph at once, as the editor's live edits put it there (live_edit.h), without
// touching any file. A number goes where the show holds a number (a constant, a component of
// one, a key's time, value, tension, continuity or bias, a clip's start, end, offset or scale;
// a component of a vector animated per component becomes a curve that holds it, as the
// compiler makes a plain number among curves), a name where it holds a name (a key's type, in or
// out, a curve's before or after); each is checked as `quillfen set` checks it: the field's kind,
// its limits, the stream's fixed point, keys in increasing time. What would change the show's shape
// (a link, a raw field such as a size, a constant turned into a curve) needs the show loaded again
// and is refused.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "core/graph.h"
#include "live_edit.h"
#include "source_address.h"
#include "stream_model.h"

namespace qf::remote {

// Why a remote command was not carried out; the message names the address and what is wrong.
struct RemoteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The place an address names, resolved against the show.
struct ValueTarget {
    enum class Part : uint8_t {
        Whole,  // the whole parameter, or one component of it
        Time,
        Value,
        Tension,
        Continuity,
        Bias,  // a curve key's numbers
        Type,
        In,
        Out,  // a curve key's interpolation names
        Before,
        After,  // a curve's mappers
        Start,
        End,
        Offset,
        Scale,  // a clip's
    };
    std::string address;  // as given
    bool clip = false;
    int32_t item = 0;                 // the node; for a clip, the node it shows
    size_t field = 0;                 // index into its class's fields
    int component = -1;               // a vector's component; -1: all of them
    int key = -1;                     // a curve key; -1: none
    size_t track = 0, clipIndex = 0;  // a clip's place in the timeline
    Part part = Part::Whole;
    ParamKind kind = ParamKind::Float;  // the field's
    int count = 1;                      // the numbers a set takes; 0: a name

    bool takesName() const { return count == 0; }
};

// A value as /get answers it: numbers (integers where the field holds integers) or a name.
struct ValueReply {
    std::vector<double> numbers;
    bool integers = false;
    std::string name;  // for Type ... After
};

class LiveValues {
public:
    // stream: what graph was loaded from; both must outlive this. names: the main graph's node
    // names by item (entry 0 unused, "" for a node without one).
    LiveValues(Graph& graph, std::span<const uint8_t> stream, std::vector<std::string> names);

    // Throws RemoteError for an address that does not parse or names nothing the show holds.
    ValueTarget resolve(const std::string& address) const;
    // Only the field (or the clip's part) an address begins with, for a value the source's
    // text takes: the steps into it are the source editor's to follow.
    ValueTarget fieldOf(const std::string& address) const;

    // These throw RemoteError and leave the show as it was when the value is refused.
    void setNumbers(const ValueTarget& target, std::span<const double> numbers);
    void setName(const ValueTarget& target, const std::string& name);
    // A parameter's new record, worked out elsewhere from the source (a value in its text).
    void setRecord(const ValueTarget& target, const ParameterValueRecord& after);
    // A clip's new record, the same way.
    void setClip(const ValueTarget& target, const ClipRecord& after);

    // The value now: a parameter as the graph computes it at the last frame's time (a curve's
    // or link's value), a key's or clip's part as the show holds it.
    ValueReply get(const ValueTarget& target) const;
    // The limits the field states for a single number (a colour byte's are 0 and 255); none
    // where it states none, or for a name.
    std::optional<std::pair<double, double>> limits(const ValueTarget& target) const;
    // Throws RemoteError when a single number would be refused at target.
    void checkNumber(const ValueTarget& target, double value) const;

    // What the show holds for a main-graph node's parameter, as far as this knows (null for a
    // raw field or no such node).
    const authoring::StreamParameter* held(int32_t item, size_t field) const;
    // Another hand (an editor) put a value or a clip's window into the graph: held as it is,
    // the graph left alone.
    void heldElsewhere(int32_t item, size_t field, const ParameterValueRecord& value);
    void retimedElsewhere(const authoring::LiveClipChange& change);

    const std::vector<std::string>& names() const { return names_; }
    const authoring::StreamParameter& parameter(const ValueTarget& target) const;

private:
    const authoring::StreamNode& node(int32_t item) const { return model_.main.node(item); }
    authoring::StreamParameter& parameterAt(const ValueTarget& target);
    ValueTarget resolve(const std::string& address, bool steps) const;
    void resolveField(ValueTarget& target, const authoring::SourceAddress& address) const;
    void resolveSteps(ValueTarget& target, const authoring::SourceAddress& address) const;
    void resolveClip(ValueTarget& target, const authoring::SourceAddress& address) const;
    int32_t itemOf(const authoring::SourceAddress& address) const;
    // The number as the stream holds it there; throws RemoteError when refused.
    int32_t stored(const ValueTarget& target, double value) const;
    void holdComponent(const ValueTarget& target, authoring::StreamParameter& after,
                       double value) const;
    void apply(const ValueTarget& target, const authoring::StreamParameter& after);
    [[noreturn]] void fail(const ValueTarget& target, const std::string& why) const;

    Graph& graph_;
    authoring::StreamModel model_;  // what the graph holds now
    std::vector<std::string> names_;
    std::vector<int32_t> settingItems_;  // scalars the display settings set when the show loads
};

}  // namespace qf::remote
