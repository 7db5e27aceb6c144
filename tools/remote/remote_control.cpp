/*
 * Turns OSC messages into commands and carries them out on the show in play. decodeCommand checks
 * a message's shape without touching a show; handle then applies the command, and needs attach to
 * have come first wherever a value is involved. Numbers and names go into LiveValues at once,
 * while other strings queue in waiting_ and are read one at a time by TextEdits, whose results
 * collect puts into the show before it starts the next. Live edits are also kept in lists, from
 * which they are brought into the source's text and replayed over a string result that arrives
 * late.
 */
#include "remote_control.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "show_source.h"
#include "source_editor.h"
#include "text_edits.h"

namespace qf::remote {

using Verb = RemoteCommand::Verb;

// [SECTION] Messages to commands

namespace {

struct VerbName {
    const char* path;
    Verb verb;
};
constexpr VerbName kVerbs[] = {
    {"/set", Verb::Set},   {"/get", Verb::Get},     {"/map", Verb::Map},   {"/unmap", Verb::Unmap},
    {"/time", Verb::Time}, {"/pause", Verb::Pause}, {"/play", Verb::Play},
};

bool isNumber(const OscValue& v) {
    return std::holds_alternative<double>(v);
}

// The numbers among values from `first` on; false when another kind is there.
bool numbersFrom(const std::vector<OscValue>& values, size_t first, std::vector<double>& out) {
    for (size_t i = first; i < values.size(); ++i) {
        if (!isNumber(values[i])) return false;
        // On failure out keeps the numbers read so far; decodeCommand then returns the fault and
        // drops the whole command, so they go no further.
        out.push_back(std::get<double>(values[i]));
    }
    return true;
}

std::optional<std::string> decodeSet(const OscMessage& m, RemoteCommand& c) {
    // A string must stand alone after the address: /set a.b 1 2 gives the numbers 1 and 2, while a
    // string followed by a 2 falls through and is refused.
    if (m.values.size() == 2 && !isNumber(m.values[1])) {
        c.text = std::get<std::string>(m.values[1]);
        return std::nullopt;
    }
    if (m.values.size() < 2 || !numbersFrom(m.values, 1, c.numbers))
        return "takes an address, then numbers or one string in the source's syntax";
    return std::nullopt;
}

// The arguments of a verb that names an address first; a fault, or none.
std::optional<std::string> decodeAddressed(const OscMessage& m, RemoteCommand& c) {
    if (m.values.empty() || isNumber(m.values[0])) return "takes an address first (NAME.FIELD)";
    c.address = std::get<std::string>(m.values[0]);
    if (c.address.size() > kMaxPathBytes) return "takes addresses of at most 256 bytes";
    switch (c.verb) {
        case Verb::Set:
            return decodeSet(m, c);
        case Verb::Map:
            // A single number is refused here, so RemoteControl::map can read numbers[1] as soon
            // as numbers is not empty.
            if (!numbersFrom(m.values, 1, c.numbers) ||
                (c.numbers.size() != 0 && c.numbers.size() != 2))
                return "takes an address, then LOW and HIGH (or neither: the field's limits)";
            return std::nullopt;
        default:
            if (m.values.size() != 1) return "takes an address alone";
            return std::nullopt;
    }
}

std::optional<std::string> decodeTransport(const OscMessage& m, RemoteCommand& c) {
    if (!numbersFrom(m.values, 0, c.numbers) || c.numbers.size() > 1)
        return c.verb == Verb::Time ? "takes a time in seconds, or nothing to ask for the time"
                                    : "takes nothing, or one number (0 does nothing)";
    // An empty /time becomes AskTime, so handle can read numbers[0] for Verb::Time without a
    // check.
    if (c.verb == Verb::Time && c.numbers.empty()) c.verb = Verb::AskTime;
    return std::nullopt;
}

// A colour as "#rrggbbaa", quoted as the source writes it or not (a controller's text field
// sends it bare): its four bytes.
std::optional<std::vector<double>> colourBytes(const ValueTarget& target, std::string_view text) {
    // Only a whole colour takes four bytes at once; for a single component or another part, set
    // passes the text on to setText.
    if (target.kind != ParamKind::Color || target.part != ValueTarget::Part::Whole ||
        target.component >= 0)
        return std::nullopt;
    if (text.size() == 11 && text.front() == '"' && text.back() == '"') text = text.substr(1, 9);
    if (text.size() != 9 || text[0] != '#') return std::nullopt;
    std::vector<double> bytes;
    for (size_t i = 1; i < 9; i += 2) {
        unsigned byte = 0;
        const auto [end, ec] = std::from_chars(text.data() + i, text.data() + i + 2, byte, 16);
        // from_chars stops without an error at the first character that is no hex digit, so the
        // end is checked too: #ff8000ff gives 255, 128, 0, 255, while a pair with one digit and a
        // space is refused.
        if (ec != std::errc() || end != text.data() + i + 2) return std::nullopt;
        bytes.push_back(byte);
    }
    return bytes;
}

}  // namespace

std::variant<RemoteCommand, std::string> decodeCommand(const OscMessage& m) {
    RemoteCommand c;
    const auto verb = std::find_if(std::begin(kVerbs), std::end(kVerbs),
                                   [&](const VerbName& v) { return m.path == v.path; });
    std::optional<std::string> fault;
    if (verb != std::end(kVerbs)) {
        c.verb = verb->verb;
        const bool transport =
            c.verb == Verb::Time || c.verb == Verb::Pause || c.verb == Verb::Play;
        fault = transport ? decodeTransport(m, c) : decodeAddressed(m, c);
    } else if (m.path.find('.') != std::string::npos) {
        c.verb = Verb::Fader;
        // Drops the leading slash: /ramp.value becomes ramp.value, the form under which map keeps
        // its mappings.
        c.address = m.path.substr(1);
        if (!numbersFrom(m.values, 0, c.numbers) || c.numbers.size() != 1)
            fault = "a mapped value takes one number from 0 to 1";
    } else {
        fault =
            "no such command: the control takes /set, /get, /map, /unmap, /time, /pause, "
            "/play and /NAME.FIELD for a mapped value";
    }
    if (fault) return describe(m) + ": " + *fault;
    return c;
}

// [SECTION] Naming

ShowNaming namingOfSource(std::string text, const std::filesystem::path& file) {
    // Compiled only for the names it leaves in map; the compiled show is not kept. The empty
    // stream in the result is how TextEdits::openSource tells a source from a stream.
    authoring::SourceMap map;
    authoring::compileShow(text, file, nullptr, &map);
    return {std::move(map.names), std::move(text), file, {}};
}

ShowNaming namingOfStream(std::span<const uint8_t> stream) {
    ShowNaming naming;
    for (const auto& [item, name] : authoring::decompiledNodeNames(stream)) {
        // Items may come with gaps or out of order: item 5 in an empty list grows it to 6 entries,
        // and those not named stay empty strings.
        if (static_cast<size_t>(item) >= naming.names.size())
            naming.names.resize(static_cast<size_t>(item) + 1);
        naming.names[static_cast<size_t>(item)] = name;
    }
    naming.stream.assign(stream.begin(), stream.end());
    return naming;
}

// [SECTION] Commands

RemoteControl::RemoteControl(Naming naming) : naming_(std::move(naming)) {}

// Defined here because the header only declares TextEdits, and unique_ptr needs the complete type
// to delete it.
RemoteControl::~RemoteControl() = default;

void RemoteControl::attach(Graph& graph, std::span<const uint8_t> stream, int64_t version) {
    // values_ is tested too: it stays null when an attach is cut short by an exception, so the
    // next call tries again even with the same version.
    if (version == version_ && values_) return;
    // The graph they point into may be gone (a reload): they go first, whatever follows.
    texts_.reset();
    values_.reset();
    // texts_ has to be gone before this assignment, since its thread reads shown_ by reference;
    // resetting it waits for a job in progress to finish.
    shown_ = naming_(stream);
    values_ = std::make_unique<LiveValues>(graph, stream, shown_.names);
    version_ = version;
    sinceRead_.clear();
    sincePost_.clear();
    waiting_.clear();
    unsaved_.clear();
    changedText_.reset();
}

LiveValues& RemoteControl::values() {
    if (!values_) throw RemoteError("no show is in play");
    return *values_;
}

std::optional<OscReply> RemoteControl::handle(const RemoteCommand& c, RemoteTransport& transport) {
    switch (c.verb) {
        case Verb::Set:
            set(c);
            return std::nullopt;
        case Verb::Get: {
            const ValueReply value = values().get(values().resolve(c.address));
            OscReply reply{"/value", {c.address}};
            if (!value.name.empty()) reply.values.emplace_back(value.name);
            for (const double n : value.numbers) {
                if (value.integers)
                    reply.values.emplace_back(static_cast<int32_t>(n));
                else
                    reply.values.emplace_back(static_cast<float>(n));
            }
            return reply;
        }
        case Verb::Map:
            map(c);
            return std::nullopt;
        case Verb::Unmap:
            if (mappings_.erase(c.address) == 0) throw RemoteError(c.address + ": is not mapped");
            return std::nullopt;
        case Verb::Fader:
            fader(c);
            return std::nullopt;
        case Verb::Time:
            // Written as a negated range so that NaN, which fails both comparisons, is refused as
            // well.
            if (!(c.numbers[0] >= 0 && c.numbers[0] <= transport.end()))
                throw RemoteError("/time " + authoring::editNumber(c.numbers[0]) +
                                  ": give a time from 0 to " +
                                  authoring::editNumber(transport.end()) + ", the show's end");
            transport.seek(c.numbers[0]);
            return std::nullopt;
        case Verb::AskTime:
            return OscReply{"/time", {static_cast<float>(transport.position())}};
        case Verb::Pause:
        case Verb::Play:
            if (c.numbers.empty() || c.numbers[0] != 0) transport.setPaused(c.verb == Verb::Pause);
            return std::nullopt;
    }
    return std::nullopt;
}

void RemoteControl::set(const RemoteCommand& c) {
    if (!c.text) {
        setNumbers(values().resolve(c.address), c.numbers);
        return;
    }
    // A name where the show holds one goes in at once; any other text is read against the
    // source.
    std::optional<ValueTarget> target;
    // A failed lookup is no fault yet: target stays empty, and setText looks the address up again
    // through fieldOf.
    try {
        target = values().resolve(c.address);
    } catch (const RemoteError&) {
    }
    if (target && target->takesName()) {
        values().setName(*target, *c.text);
        remember({*target, {}, *c.text, {c.address, *c.text}});
        return;
    }
    if (target) {
        // A colour in hex needs no compile: its bytes go straight in as numbers do, past the queue
        // and thread that setText uses.
        if (const std::optional<std::vector<double>> bytes = colourBytes(*target, *c.text)) {
            values().setNumbers(*target, *bytes);
            // Kept as sent, quoted as a source writes it (a bare # starts a comment).
            const std::string quoted = c.text->front() == '"' ? *c.text : '"' + *c.text + '"';
            remember({*target, *bytes, {}, {c.address, quoted}});
            return;
        }
    }
    setText(c.address, *c.text);
}

// The show takes the numbers first, so if that throws, nothing is remembered. The source's
// spelling is then built for remember: one number stays bare, as 0.5, and several go in brackets,
// as [1, 2, 3].
void RemoteControl::setNumbers(const ValueTarget& target, std::span<const double> numbers) {
    values().setNumbers(target, numbers);
    std::string text;
    for (const double n : numbers) text += (text.empty() ? "" : ", ") + authoring::editNumber(n);
    if (numbers.size() > 1) text = "[" + text + "]";
    remember({target, {numbers.begin(), numbers.end()}, {}, {target.address, text}});
}

namespace {

// Whether a value set at `inner` is replaced by one set at `outer`: the same address, or one
// inside it (ramp.value.keys[1].time inside ramp.value.keys).
bool within(const std::string& inner, const std::string& outer) {
    // The character after outer must open a deeper part, so ramp.value2 is not inside ramp.value
    // although it starts with it. That character is read only when inner is the longer one.
    return inner.starts_with(outer) && (inner.size() == outer.size() ||
                                        inner[outer.size()] == '.' || inner[outer.size()] == '[');
}

}  // namespace

// Files a value the show has just taken. In sinceRead_ it replaces only an edit at the same
// address, as that list is brought into the text in order and a later outer value overrides an
// inner one; in unsaved_ it also drops the edits inside it. While TextEdits is busy it goes into
// sincePost_ too, for collect to put in again.
void RemoteControl::remember(LiveEdit edit) {
    const auto same = [&](const LiveEdit& e) { return e.text.address == edit.text.address; };
    std::erase_if(sinceRead_, same);
    if (texts_ && texts_->busy()) sincePost_.push_back(edit);
    std::erase_if(unsaved_,
                  [&](const LiveEdit& e) { return within(e.text.address, edit.text.address); });
    unsaved_.push_back(edit);
    // The move comes last: the pushes above copy edit, and both lambdas read its address through a
    // reference.
    sinceRead_.push_back(std::move(edit));
    ++changes_;
}

void RemoteControl::setText(const std::string& address, const std::string& text) {
    const ValueTarget target = values().fieldOf(address);
    // A newer string for the same address replaces the one still waiting and goes to the back, so
    // a sender that repeats one address takes up one place of the 64. A job already posted is not
    // called back.
    std::erase_if(waiting_, [&](const auto& w) { return w.first.address == address; });
    if (waiting_.size() >= kMaxWaitingTexts)
        throw RemoteError(address + ": " + std::to_string(waiting_.size()) +
                          " string values already wait to be read against the source");
    waiting_.emplace_back(target, text);
    startReading();
}

void RemoteControl::startReading() {
    if (waiting_.empty()) return;
    // busy holds until collect has taken the result, so a string that arrives meanwhile stays in
    // waiting_ and is posted by a later collect.
    if (texts_ && texts_->busy()) return;
    if (changedText_) {
        // A source written since holds none of the values changed live.
        texts_.reset();
        shown_.text = std::move(*changedText_);
        changedText_.reset();
        // The new editor starts from the new text and has seen no earlier job, so it needs all of
        // unsaved_, not just the edits since the last job.
        sinceRead_ = unsaved_;
    }
    // The thread that reads them starts with the first.
    if (!texts_) texts_ = std::make_unique<TextEdits>(shown_);
    auto [target, text] = std::move(waiting_.front());
    waiting_.erase(waiting_.begin());
    TextEdits::Job job{target, {target.address, text}, {}};
    for (const LiveEdit& e : sinceRead_) job.before.push_back(e.text);
    sinceRead_.clear();
    // The job now carries the edits of sinceRead_ into the editor's text, so they are not sent
    // twice; sincePost_ starts empty to gather what arrives during this job.
    sincePost_.clear();
    texts_->post(std::move(job));
}

// To be called again and again: each call takes at most one result and posts at most one waiting
// string. A refusal is thrown and caught inside, so it ends up in the returned list and the queue
// still moves on.
std::vector<std::string> RemoteControl::collect() {
    std::vector<std::string> faults;
    std::optional<TextEdits::Result> result = texts_ ? texts_->take() : std::nullopt;
    if (result) {
        const ValueTarget& t = result->target;
        try {
            if (!result->fault.empty())
                throw RemoteError("/set " + printable(result->value.address) + " '" +
                                  printable(result->value.value) + "': " + result->fault);
            if (t.clip)
                values().setClip(t, result->clip);
            else
                values().setRecord(t, result->record);
            // The text now holds it, ahead of the values changed live while it was read.
            sinceRead_.insert(sinceRead_.begin(), LiveEdit{t, {}, {}, result->value});
            std::erase_if(unsaved_, [&](const LiveEdit& e) {
                return within(e.text.address, result->value.address);
            });
            unsaved_.push_back(sinceRead_.front());
            ++changes_;
            // The record was compiled from a text without the values set since the job was posted,
            // so those for the same field go in again over it, in order of arrival: a keys[1].time
            // set to 2 while keys was being read stays 2.
            for (const LiveEdit& e : sincePost_) {
                if (e.target.item != t.item || e.target.field != t.field || e.target.clip != t.clip)
                    continue;
                if (e.name.empty())
                    values().setNumbers(e.target, e.numbers);
                else
                    values().setName(e.target, e.name);
            }
        } catch (const RemoteError& e) {
            faults.emplace_back(e.what());
        }
        sincePost_.clear();
    }
    startReading();
    return faults;
}

bool RemoteControl::reading() const {
    return (texts_ && texts_->busy()) || !waiting_.empty();
}

// [SECTION] Beside an editor

std::vector<authoring::Assignment> RemoteControl::liveValuesOf(int32_t item, size_t field) const {
    std::vector<authoring::Assignment> values;
    // Clips are left out, as they are told apart by track and clip index, not by item and field.
    for (const LiveEdit& e : unsaved_)
        if (!e.target.clip && e.target.item == item && e.target.field == field)
            values.push_back(e.text);
    return values;
}

const ParameterValueRecord* RemoteControl::heldValue(int32_t item, size_t field) const {
    return values_ ? values_->held(item, field) : nullptr;
}

void RemoteControl::forget(int32_t item, size_t field, bool clip, size_t track, size_t clipIndex) {
    // clip decides which pair of arguments counts: track and clipIndex for a clip, item and field
    // otherwise; callers pass 0 for the other pair. An edit left in any of the three lists could
    // bring the old value back, through the source's text or over a string result.
    const auto there = [&](const LiveEdit& e) {
        const ValueTarget& t = e.target;
        return clip ? t.clip && t.track == track && t.clipIndex == clipIndex
                    : !t.clip && t.item == item && t.field == field;
    };
    std::erase_if(unsaved_, there);
    std::erase_if(sinceRead_, there);
    std::erase_if(sincePost_, there);
}

void RemoteControl::heldElsewhere(int32_t item, size_t field, const ParameterValueRecord& value) {
    if (!values_) return;
    values_->heldElsewhere(item, field, value);
    forget(item, field, false, 0, 0);
}

void RemoteControl::retimedElsewhere(const authoring::LiveClipChange& change) {
    if (!values_) return;
    values_->retimedElsewhere(change);
    forget(0, 0, true, change.track, change.clip);
}

void RemoteControl::sourceChanged(std::string text) {
    // Only stored here: startReading takes it up with the next string value, so of several changes
    // in between just the last is used, and a job in progress ends against the old text.
    changedText_ = std::move(text);
}

void RemoteControl::map(const RemoteCommand& c) {
    const ValueTarget target = values().resolve(c.address);
    if (target.count != 1) throw RemoteError(c.address + ": a fader drives one number");
    Mapping mapping{};
    if (c.numbers.empty()) {
        const auto limits = values().limits(target);
        if (!limits)
            throw RemoteError(c.address + ": the field states no limits: give LOW and HIGH");
        mapping = {limits->first, limits->second};
    } else {
        mapping = {c.numbers[0], c.numbers[1]};
        // Both ends are checked now, so that a bad range is refused at /map and not at the fader's
        // first move.
        values().checkNumber(target, mapping.low);
        values().checkNumber(target, mapping.high);
    }
    // Mapping an address again only replaces its range, so it is allowed even with all 256 places
    // taken.
    if (!mappings_.contains(c.address) && mappings_.size() >= kMaxMappings)
        throw RemoteError(c.address + ": " + std::to_string(kMaxMappings) +
                          " values are mapped already");
    mappings_[c.address] = mapping;
}

void RemoteControl::fader(const RemoteCommand& c) {
    const auto mapping = mappings_.find(c.address);
    if (mapping == mappings_.end())
        throw RemoteError("/" + c.address + " is not mapped: send /map " + c.address +
                          " LOW HIGH first");
    const double x = c.numbers[0];
    if (!(x >= 0 && x <= 1))
        throw RemoteError("/" + c.address + ": a mapped value goes from 0 to 1");
    // Resolved at each move and not kept in the mapping, since mappings outlive a show and attach
    // may have put another in play.
    const ValueTarget target = values().resolve(c.address);
    // map does not put low and high in order, so a range can run backwards: low 10, high 0 and x
    // 0.25 give 7.5.
    double value = mapping->second.low + x * (mapping->second.high - mapping->second.low);
    // Colour components and integer fields get whole numbers: from 0 to 255, x 0.5 gives 127.5,
    // which rounds to 128.
    if (target.part == ValueTarget::Part::Whole &&
        (target.kind == ParamKind::Color || isIntegerKind(target.kind)))
        value = std::round(value);
    const double numbers[] = {value};
    setNumbers(target, numbers);
}

}  // namespace qf::remote
