#pragma once

// The remote control's address space, and what each message does to a show in play:
//
//   /set ADDRESS NUMBER...      a value in the field's own units (a vector: one number per
//                               component), at the next frame
//   /set ADDRESS STRING         one value in the source's syntax, as `quillfen set` takes it:
//                               "#ff8000ff", "[1, 2, 3]", "{keys: [[0, 0], [4, 1]]}", or a name
//                               for a key's type, in, out or a curve's before, after
//   /get ADDRESS                answered to the sender: /value ADDRESS NUMBER... (or a name)
//   /map ADDRESS [LOW HIGH]     /ADDRESS X then sets LOW + X * (HIGH - LOW), X from 0 to 1
//                               (without LOW and HIGH: the field's own limits)
//   /unmap ADDRESS
//   /ADDRESS X                  a mapped value from a fader or knob
//   /time [SECONDS]             seeks; without a time, answered: /time SECONDS
//   /pause [N], /play [N]       N = 0 does nothing (a button's release)
//
// ADDRESS is an address of source_address.h. Nothing is written to any file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/graph.h"
#include "live_values.h"
#include "osc_packet.h"
#include "source_edit.h"

namespace qf::remote {

class TextEdits;

struct RemoteCommand {
    enum class Verb : uint8_t { Set, Get, Map, Unmap, Fader, Time, AskTime, Pause, Play };
    Verb verb = Verb::Get;
    std::string address;
    std::vector<double> numbers;      // Set's values, Map's low and high, a fader's position,
                                      // the time, Pause's and Play's button
    std::optional<std::string> text;  // Set's value in the source's syntax
};

// What a message asks, or why it asks nothing the control does.
std::variant<RemoteCommand, std::string> decodeCommand(const OscMessage& message);

// What the control moves besides values: a player's transport, an editor's.
class RemoteTransport {
public:
    virtual ~RemoteTransport() = default;
    virtual double position() const = 0;  // seconds
    virtual double end() const = 0;       // where the show ends, seconds
    virtual void seek(double seconds) = 0;
    virtual void setPaused(bool paused) = 0;
};

// How a show's nodes are named, and the source its string values are read against: a show
// source's text and file, or a stream, which is decompiled for its first string value (its
// nodes then go by the names `decompile` gives them: the ones something refers to).
struct ShowNaming {
    std::vector<std::string> names;  // the main graph's, by item (entry 0 unused)
    std::string text;                // a source's text, empty for a stream
    std::filesystem::path file;      // the source (its PNGs are found beside it)
    std::vector<uint8_t> stream;     // a stream's bytes, empty for a source
};
// For a source: its names as the compiler gives them. Throws SourceError.
ShowNaming namingOfSource(std::string text, const std::filesystem::path& file);
ShowNaming namingOfStream(std::span<const uint8_t> stream);

struct OscReply {
    std::string path;
    std::vector<OscOut> values;
};

class RemoteControl {
public:
    // naming is asked for each show put in play (at the first and after a reload).
    using Naming = std::function<ShowNaming(std::span<const uint8_t> stream)>;
    static constexpr size_t kMaxMappings = 256;
    static constexpr size_t kMaxWaitingTexts = 64;

    explicit RemoteControl(Naming naming);
    ~RemoteControl();
    RemoteControl(const RemoteControl&) = delete;
    RemoteControl& operator=(const RemoteControl&) = delete;

    // Between frames, before any command: the show in play, loaded from stream; a new version
    // is another show (mappings stay, by address).
    void attach(Graph& graph, std::span<const uint8_t> stream, int64_t version);
    // Carries a command out at once, or (a string value) sends it to be read against the
    // source. Returns what to answer the sender, if anything. Throws RemoteError.
    std::optional<OscReply> handle(const RemoteCommand& command, RemoteTransport& transport);
    // String values read since, put into the show; returns why any could not be.
    std::vector<std::string> collect();
    // Whether string values are still being read (tests wait for them).
    bool reading() const;
    // Counts the values put into the show: another count, another picture to draw.
    uint64_t changes() const { return changes_; }

    // For an editor, whose source is a file it writes. The values put into a parameter live
    // since the show was attached that no one else has set since, as `quillfen set` takes them,
    // oldest first (empty: none).
    std::vector<authoring::Assignment> liveValuesOf(int32_t item, size_t field) const;
    // What the show holds for a parameter as far as the control knows (null without a show).
    const ParameterValueRecord* heldValue(int32_t item, size_t field) const;
    // Another hand put a value or a clip's window into the show: the control holds it as the
    // show does, and its own live value there is forgotten.
    void heldElsewhere(int32_t item, size_t field, const ParameterValueRecord& value);
    void retimedElsewhere(const authoring::LiveClipChange& change);
    // The source's text changed: string values are read against it from the next one on (with
    // the live values it does not hold).
    void sourceChanged(std::string text);

private:
    struct Mapping {
        double low, high;
    };
    // A value changed live, as the source's text would say it: brought into the text before
    // the next string value is read against it, and put in again over a string value's result
    // that was read before it came.
    struct LiveEdit {
        ValueTarget target;
        std::vector<double> numbers;
        std::string name;
        authoring::Assignment text;
    };

    void set(const RemoteCommand& command);
    void setNumbers(const ValueTarget& target, std::span<const double> numbers);
    void setText(const std::string& address, const std::string& text);
    void map(const RemoteCommand& command);
    void fader(const RemoteCommand& command);
    void remember(LiveEdit edit);
    void forget(int32_t item, size_t field, bool clip, size_t track, size_t clipIndex);
    void startReading();
    LiveValues& values();

    Naming naming_;
    ShowNaming shown_;  // the show in play's
    int64_t version_ = -1;
    std::unique_ptr<LiveValues> values_;
    std::unique_ptr<TextEdits> texts_;
    std::map<std::string, Mapping> mappings_;
    std::vector<LiveEdit> sinceRead_;  // live edits the source's text does not hold yet
    std::vector<LiveEdit> sincePost_;  // those that came after the string value being read
    std::vector<std::pair<ValueTarget, std::string>> waiting_;  // string values to read next
    std::vector<LiveEdit> unsaved_;           // live edits since attach no one else overrode
    std::optional<std::string> changedText_;  // the source's, for the next string value
    uint64_t changes_ = 0;
};

}  // namespace qf::remote
