// The OSC remote control without a network: packets to messages (liblo's decoding, bundles,
// every kind of malformed packet), messages to commands, and the commands on a loaded show:
// values set live as `set` would check them, answers, faders, the transport, and values in the
// source's syntax read against the source.

#include <gtest/gtest.h>
#include <lo/lo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "core/float_operator.h"
#include "core/graph_loader.h"
#include "core/operator_schema.h"
#include "core/timeline_clip.h"
#include "osc_remote.h"
#include "remote_control.h"
#include "show_source.h"
#include "support/osc_harness.h"

namespace {

using namespace qf;
using namespace qf::remote;
using qf::testing::FakeTransport;
using qf::testing::kOscShow;
using Verb = RemoteCommand::Verb;

// [SECTION] Packets

std::vector<uint8_t> bytesOf(const std::string& text) {
    // The string's length counts, not a terminator, so NUL bytes inside a packet come through
    // whole.
    return {text.begin(), text.end()};
}

// An OSC string: its bytes, a NUL, padded to four.
std::string padded(const std::string& s) {
    // The NUL goes on before the padding, so a string whose length is already a multiple of four
    // still gets one: "/set" becomes 8 bytes, "kick.max" 12.
    std::string out = s + '\0';
    while (out.size() % 4) out += '\0';
    return out;
}

// Shifts the bytes out highest first, which gives network order whatever the host's own order: 400
// becomes 00 00 01 90. The list form keeps all four bytes, zeros included.
std::string bigEndian(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// Copies the float's bits into an integer with memcpy, which needs no aliasing cast: 0.5 is
// 0x3F000000 and goes out as 3F 00 00 00.
std::string floatBits(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bigEndian(bits);
}

// Lays out the bundle's name, an eight-byte time tag of 1 (OSC's "immediately") and each element
// after its own size. The result can itself be an element, which is how the tests nest bundles; an
// empty list leaves just the 16-byte header.
std::string bundleOf(const std::vector<std::string>& elements) {
    std::string b = padded("#bundle") + bigEndian(0) + bigEndian(1);
    for (const std::string& e : elements) b += bigEndian(static_cast<uint32_t>(e.size())) + e;
    return b;
}

// The tags come without their comma and the arguments already encoded. Nothing checks that the two
// agree, so a test can promise a float in the tags and leave its bytes out.
std::string message(const std::string& path, const std::string& tags, const std::string& args) {
    return padded(path) + padded("," + tags) + args;
}

// The message is built by liblo itself rather than by the helpers above, so decoding is held to
// the library's own encoding. The float and double values have exact binary forms and can be
// compared for equality.
TEST(OscPackets, EveryArgumentTypeTheControlTakesComesThrough) {
    lo_message m = lo_message_new();
    lo_message_add_int32(m, -7);
    // 2^40 does not fit 32 bits but is exact in a double, so it only survives if the argument is
    // read and kept at full width.
    lo_message_add_int64(m, int64_t{1} << 40);
    lo_message_add_float(m, 0.5f);
    lo_message_add_double(m, 2.25);
    lo_message_add_true(m);
    lo_message_add_false(m);
    lo_message_add_string(m, "kick.max");
    lo_message_add_symbol(m, "smooth");
    size_t size = 0;
    // Given no buffer, liblo allocates one and writes its length to size. The caller owns it, so
    // the bytes are copied into the vector before the free.
    void* raw = lo_message_serialise(m, "/set", nullptr, &size);
    const std::vector<uint8_t> bytes(static_cast<uint8_t*>(raw), static_cast<uint8_t*>(raw) + size);
    std::free(raw);
    lo_message_free(m);

    const std::vector<PacketPart> parts = decodePacket(bytes);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].fault, "");
    const OscMessage& got = parts[0].message;
    EXPECT_EQ(got.path, "/set");
    // Every number ends up as a double, true as 1 and false as 0, and a symbol is the same as a
    // string. Later code therefore needs to tell only numbers from strings.
    const std::vector<OscValue> expected = {-7.0, std::pow(2.0, 40), 0.5,     2.25, 1.0,
                                            0.0,  "kick.max",        "smooth"};
    EXPECT_EQ(got.values, expected);
    // What the control sends comes back the same way.
    const auto reply = decodePacket(encodeMessage("/value", {std::string("a.b"), 1.5f, 3}));
    // The integer 3 went out as an integer and comes back as 3.0, since decoding has one type for
    // numbers.
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(reply[0].message.values, (std::vector<OscValue>{"a.b", 1.5, 3.0}));
}

// Each packet is refused, and the fault says why: nothing in them reaches a command.
TEST(OscPackets, HostilePacketsAreRefusedSayingWhy) {
    const std::string nan = floatBits(std::nanf(""));
    // Each round wraps the last packet in one more bundle, so /play ends up ten bundles down, past
    // the nesting the decoder accepts.
    std::string deep = message("/play", "", "");
    for (int i = 0; i < 10; ++i) deep = bundleOf({deep});
    // Every message here is well formed; it is their number alone, five over the limit, that gets
    // the bundle refused.
    std::vector<std::string> many(kMaxBundleMessages + 5, message("/play", "", ""));
    // The fault is a fragment to look for, not the full text. Some cases differ by little: "cut
    // short" stops at byte 13, which is no multiple of four, while "cut inside a string" has a
    // whole number of words but its last string has no NUL before the packet ends.
    struct Case {
        const char* what;
        std::string bytes;
        const char* fault;
    } cases[] = {
        {"empty", "", "not an OSC packet"},
        {"cut short", message("/set", "sf", padded("kick.max")).substr(0, 13), "no multiple of 4"},
        {"cut inside a string", message("/set", "s", "kick"), "runs past the packet"},
        {"float missing", message("/set", "sf", padded("kick.max")), "runs past the packet"},
        {"no type tags", padded("/set") + "abcd", "type tags"},
        {"unknown type tag", message("/set", "sx", padded("a.b") + "1234"),
         "a type liblo does not know"},
        {"a blob", message("/set", "b", bigEndian(4) + "abcd"), "has type 'b'"},
        {"a timetag", message("/set", "t", bigEndian(0) + bigEndian(1)), "has type 't'"},
        {"NaN", message("/set", "sf", padded("kick.max") + nan), "not a finite number"},
        {"infinity", message("/time", "f", floatBits(INFINITY)), "not a finite number"},
        {"a huge string", message("/set", "ss", padded("a.b") + padded(std::string(20000, 'x'))),
         "at most 16384"},
        {"a long address", message("/" + std::string(300, 'a'), "", ""), "at most 256"},
        {"an unprintable address", message("/se\x01t", "", ""), "not printable"},
        {"no slash", message("set", "", ""), "starts with neither"},
        {"too many arguments", message("/set", std::string(20, 'i'), std::string(80, '\0')),
         "at most 16"},
        {"too big", std::string(kMaxPacketBytes + 1, '/'), "a packet of"},
        {"a bundle's size lies", padded("#bundle") + bigEndian(0) + bigEndian(1) + bigEndian(400),
         "runs past the packet"},
        {"a bundle cut short", padded("#bundle") + bigEndian(0), "before its time tag"},
        {"bundles too deep", deep, "nested deeper"},
        {"a bundle of too many", bundleOf(many), "more than 1024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<PacketPart> parts = decodePacket(bytesOf(c.bytes));
        // Even an empty packet must give a part, because the fault is carried in one. This stops
        // the test if there is none, as back() on an empty vector is undefined.
        ASSERT_FALSE(parts.empty());
        // Only the last part is looked at, so a bundle may give other parts before the one that
        // carries the fault.
        EXPECT_NE(parts.back().fault.find(c.fault), std::string::npos) << parts.back().fault;
    }
}

TEST(OscPackets, BundlesGiveTheirMessagesInOrderAndKeepGoodOnesBesideBadOnes) {
    // The bad message is framed correctly and fails only on its NaN argument, so the decoder can
    // still find where the next element begins.
    const std::string good = message("/time", "f", floatBits(2));
    const std::string bad = message("/time", "f", floatBits(NAN));
    const std::vector<PacketPart> parts =
        decodePacket(bytesOf(bundleOf({good, bundleOf({bad, message("/pause", "", "")})})));
    // Nesting is flattened in reading order, and the refused message keeps a part of its own
    // between the two good ones.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].message.path, "/time");
    EXPECT_NE(parts[1].fault, "");
    EXPECT_EQ(parts[2].message.path, "/pause");
    // A bundle with nothing in it is valid and gives no parts at all, unlike an empty packet,
    // which gives a fault.
    EXPECT_TRUE(decodePacket(bytesOf(bundleOf({}))).empty());
}

// [SECTION] Commands

TEST(OscCommands, MessagesBecomeCommandsOrAreRefused) {
    // An empty verb means the message must be refused, and then the fault fragment is compared.
    // Several cases share a path and differ in their arguments: /time with a number moves the
    // show, without one it asks for the time.
    struct Case {
        OscMessage message;
        std::optional<Verb> verb;  // none: refused
        const char* fault = "";
    } cases[] = {
        {{"/set", {"kick.max", 0.5}}, Verb::Set},
        {{"/set", {"ring.sweep", 90.0, 180.0}}, Verb::Set},
        {{"/set", {"box.color", "#ff0000ff"}}, Verb::Set},
        {{"/set", {"kick.max"}}, {}, "then numbers or one string"},
        {{"/set", {"kick.max", "a", "b"}}, {}, "then numbers or one string"},
        {{"/set", {"kick.max", 1.0, "a"}}, {}, "then numbers or one string"},
        {{"/set", {0.5, 1.0}}, {}, "an address first"},
        {{"/set", {std::string(300, 'a'), 1.0}}, {}, "at most 256"},
        {{"/get", {"kick.max"}}, Verb::Get},
        {{"/get", {"kick.max", 1.0}}, {}, "an address alone"},
        {{"/map", {"kick.max"}}, Verb::Map},
        {{"/map", {"kick.max", 0.0, 2.0}}, Verb::Map},
        {{"/map", {"kick.max", 0.0}}, {}, "LOW and HIGH"},
        {{"/unmap", {"kick.max"}}, Verb::Unmap},
        {{"/time", {4.0}}, Verb::Time},
        {{"/time", {}}, Verb::AskTime},
        {{"/time", {"soon"}}, {}, "a time in seconds"},
        {{"/pause", {}}, Verb::Pause},
        {{"/play", {0.0}}, Verb::Play},
        {{"/play", {1.0, 2.0}}, {}, "one number"},
        {{"/kick.max", {0.25}}, Verb::Fader},
        {{"/kick.max", {}}, {}, "one number from 0 to 1"},
        {{"/stop", {}}, {}, "no such command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.message));
        const auto command = decodeCommand(c.message);
        // decodeCommand returns either a command or the text of a fault, so the expected verb
        // decides which of the two must be held before it is read.
        if (c.verb) {
            ASSERT_TRUE(std::holds_alternative<RemoteCommand>(command))
                << std::get<std::string>(command);
            EXPECT_EQ(std::get<RemoteCommand>(command).verb, *c.verb);
        } else {
            ASSERT_TRUE(std::holds_alternative<std::string>(command));
            EXPECT_NE(std::get<std::string>(command).find(c.fault), std::string::npos)
                << std::get<std::string>(command);
        }
    }
    // A path that is a field's address is a fader, and the address is the path without its slash.
    // An item number works there just as a name does.
    const auto fader = std::get<RemoteCommand>(decodeCommand({"/#4.value", {0.5}}));
    EXPECT_EQ(fader.address, "#4.value");
}

// [SECTION] Commands on a show

class RemoteOnAShow : public ::testing::Test {
protected:
    // Each test starts from a freshly compiled and loaded show, with nodes named as in the source,
    // so values set by one test do not reach another.
    void SetUp() override { attach(namingOfSource(kOscShow, "remote.yaml")); }

    // Can be called again within a test to change the naming: the graph and the control are both
    // built anew, so earlier live values and mappings are gone. The stream comes first because the
    // loader and the control both work from it.
    void attach(ShowNaming naming) {
        stream_ = authoring::compileShow(kOscShow, "remote.yaml", nullptr, &map_);
        GraphLoader loader(stream_, DisplaySettings{});
        loader.load();
        graph_ = loader.release();
        // The naming is captured by value, so it outlives this call, and the callback hands back
        // the same one whatever bytes it is given.
        control_ =
            std::make_unique<RemoteControl>([naming](std::span<const uint8_t>) { return naming; });
        control_->attach(*graph_, stream_, 0);
    }

    // Takes the whole path of a message, from decoding to the control. A fault found while
    // decoding is thrown as the same RemoteError the control throws, so callers handle both in one
    // way. The result is empty when a command has no answer.
    std::optional<OscReply> send(OscMessage m) {
        const auto command = decodeCommand(m);
        if (const auto* fault = std::get_if<std::string>(&command)) throw RemoteError(*fault);
        return control_->handle(std::get<RemoteCommand>(command), transport_);
    }
    // The fault of a refused message, empty when it was carried out.
    std::string refusal(OscMessage m) {
        // A message that is not refused takes full effect on the show, so a test that expects a
        // refusal and gets none goes on with changed values.
        try {
            send(std::move(m));
        } catch (const RemoteError& e) {
            return e.what();
        }
        return {};
    }
    std::vector<OscOut> get(const std::string& address) {
        const auto reply = send({"/get", {address}});
        EXPECT_TRUE(reply && reply->path == "/value" && !reply->values.empty());
        // The first value of a reply is the address asked for, so it is skipped and only the
        // field's values are returned.
        return reply ? std::vector<OscOut>(reply->values.begin() + 1, reply->values.end())
                     : std::vector<OscOut>{};
    }
    // The index in the map's names is the item number. Items count from 1, which leaves 0 free to
    // mean that no item has the name.
    int32_t itemNamed(const std::string& name) const {
        const auto at = std::find(map_.names.begin(), map_.names.end(), name);
        return at == map_.names.end() ? 0 : static_cast<int32_t>(at - map_.names.begin());
    }
    // Looks the name up in the compiler's map, not in the control's naming, so tests can still
    // find "product" when the control knows the nodes by other names. Gives null for an unknown
    // name.
    Operator* named(const std::string& name) const {
        for (size_t i = 1; i < map_.names.size(); ++i)
            if (map_.names[i] == name) return graph_->item(static_cast<int32_t>(i));
        return nullptr;
    }
    // Evaluates the operator in the graph, so a change upstream shows in the result. It also moves
    // the graph's time and leaves it there, which matters to a later /get on a curve.
    float valueAt(const std::string& name, float t) const {
        graph_->context.setTime(t);
        return asScalar(named(name))->getValue();
    }
    // Waits for the values in the source's syntax to be read, and puts them in.
    std::vector<std::string> settle() {
        // Values are put in by collect(), on the calling thread, and what it returns is the
        // faults; an empty result therefore means that everything was accepted. Collecting comes
        // before the check, so one pass is made even when nothing is being read. The 2000 rounds
        // of 5 ms give up after about ten seconds instead of hanging.
        std::vector<std::string> faults;
        for (int i = 0; i < 2000 && (control_->reading() || faults.empty()); ++i) {
            for (std::string& f : control_->collect()) faults.push_back(std::move(f));
            if (!control_->reading()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return faults;
    }

    std::vector<uint8_t> stream_;
    authoring::SourceMap map_;
    std::unique_ptr<Graph> graph_;
    // Declared after the graph it is attached to, so it is destroyed before it.
    std::unique_ptr<RemoteControl> control_;
    // Stands in for the playing show: /time, /play and /pause act on it, and the tests read its
    // position and pause state back.
    FakeTransport transport_;
};

TEST_F(RemoteOnAShow, NumbersGoIntoTheGraphAtOnceAndAreAnswered) {
    // Product multiplies gain by ramp: 2 * 5 at five seconds. With gain at 3 it must give 15.
    EXPECT_FLOAT_EQ(valueAt("product", 5), 10.0f);
    send({"/set", {"gain.value", 3.0}});
    // The change has to mark the operators that depend on gain, not just gain itself, or they
    // could go on giving a result worked out earlier.
    EXPECT_TRUE(named("product")->isDirty());
    EXPECT_FLOAT_EQ(valueAt("product", 5), 15.0f);
    send({"/set", {"#4.value", 0.25}});  // gain, by item number
    EXPECT_EQ(get("gain.value"), std::vector<OscOut>{0.25f});
    send({"/set", {"soft.radius", 8.0}});
    // Compared with an integer, not a float: OSC has only sent 8.0, but an integer field takes a
    // whole number and answers in its own type.
    EXPECT_EQ(get("soft.radius"), std::vector<OscOut>{8});
    send({"/set", {"clouds.colorLow", 255.0, 0.0, 16.0, 255.0}});
    EXPECT_EQ(get("clouds.colorLow"), (std::vector<OscOut>{255, 0, 16, 255}));
    send({"/set", {"clouds.colorHigh", "#0a0b0cff"}});  // unquoted, as a text field sends it
    // No settle() is needed, so a colour string goes in at once like a number. Component 2 is the
    // third byte, 0x0c, which is 12.
    EXPECT_EQ(get("clouds.colorHigh[2]"), std::vector<OscOut>{12});
    send({"/set", {"ring.segments[1]", 6.0}});
    // Setting one component leaves the others alone: the first is still 4.
    EXPECT_EQ(get("ring.segments"), (std::vector<OscOut>{4, 6}));
    // A curve answers its value where the show stands.
    graph_->context.setTime(4);
    EXPECT_EQ(get("ramp.value"), std::vector<OscOut>{4.0f});
}

// What `quillfen set` refuses is refused here too, and the show is left as it was.
TEST_F(RemoteOnAShow, RefusesWhatSetRefusesAndLeavesTheShow) {
    // Each case breaks one rule against the show as first loaded. Key times must strictly rise, so
    // moving the first key to 10, exactly where the second stands, is refused as well. Keys,
    // components and clips count from 0, items from 1.
    struct Case {
        OscMessage message;
        const char* fault;
    } cases[] = {
        {{"/set", {"nobody.value", 1.0}}, "no node is named 'nobody'"},
        {{"/set", {"#99.value", 1.0}}, "items 1 to 11"},
        {{"/set", {"gain.valu", 1.0}}, "FloatOperator has no field 'valu'"},
        {{"/set", {"ground.width", 16.0}}, "read when the show loads"},
        {{"/set", {"follower.value", 1.0}}, "follows a link"},
        {{"/set", {"ramp.value", 1.0}}, "follows a curve"},
        {{"/set", {"ring.segments", 1.0}}, "takes 2 numbers"},
        {{"/set", {"ring.segments[2]", 1.0}}, "components 0 to 1"},
        {{"/set", {"gain.value[0]", 1.0}}, "one value, not a list"},
        {{"/set", {"soft.radius", 2000.0}}, "outside radius's range 0-1024"},
        {{"/set", {"soft.radius", 2.5}}, "no integer"},
        {{"/set", {"gain.value", 9000.0}}, "range of the stream's fixed point"},
        {{"/set", {"clouds.colorLow", 256.0, 0.0, 0.0, 0.0}}, "no colour byte"},
        {{"/set", {"ramp.value.keys[1].time", -1.0}}, "not after the previous key's time"},
        {{"/set", {"ramp.value.keys[0].time", 10.0}}, "not before the next key's time"},
        {{"/set", {"ramp.value.keys[2].value", 1.0}}, "keys 0 to 1"},
        {{"/set", {"ramp.value.keys[0].speed", 1.0}}, "a key's parts are"},
        {{"/set", {"ramp.value.after", "sideways"}}, "none of constant, cycle"},
        {{"/set", {"ramp.value.keys[0].type", 1.0}}, "takes a name"},
        {{"/set", {"ring.sweep.keys[0].value", 1.0}}, "animated per component"},
        {{"/set", {"gain.value.keys[0].value", 1.0}}, "is not a curve here"},
        {{"/set", {"settings.value", 2.0}}, "set from the display settings"},
        {{"/set", {"loading.#1.value", 2.0}}, "loading screen"},
        {{"/set", {"gain", 2.0}}, "needs '.FIELD'"},
        {{"/set", {"timeline.soft.start", 2.0}}, "has 2 clips"},
        {{"/set", {"timeline.soft[2].start", 2.0}}, "clips 0 to 1"},
        {{"/set", {"timeline.product.end", 0.0}}, "ends where it starts"},
        {{"/set", {"timeline.gain.start", 0.0}}, "no clip shows gain"},
        {{"/get", {"gain.vale"}}, "has no field 'vale'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.message));
        // The text after << is worked out only when the check fails, so in a passing run each
        // message is sent once.
        EXPECT_NE(refusal(c.message).find(c.fault), std::string::npos) << refusal(c.message);
    }
    // One value of each kind the cases tried to change is read again: a constant through the
    // graph, an integer field and a key's time. A refusal must come before anything is written.
    EXPECT_FLOAT_EQ(valueAt("product", 5), 10.0f);
    EXPECT_EQ(get("soft.radius"), std::vector<OscOut>{4});
    EXPECT_EQ(get("ramp.value.keys[1].time"), std::vector<OscOut>{10.0f});
}

TEST_F(RemoteOnAShow, CurveKeysNamesAndClipsChangeLive) {
    send({"/set", {"ramp.value.keys[1].value", 20.0}});
    // The curve now runs from 0 at 0 to 20 at 10, so halfway it gives 10.
    EXPECT_FLOAT_EQ(valueAt("ramp", 5), 10.0f);
    send({"/set", {"ramp.value.after", "cycle"}});
    // Second 15 is past the last key at 10 and wraps round to 5, where the curve gives 10; without
    // the cycle it would not fall back to the middle.
    EXPECT_FLOAT_EQ(valueAt("ramp", 15), 10.0f);
    EXPECT_EQ(get("ramp.value.after"), std::vector<OscOut>{std::string("cycle")});
    send({"/set", {"ramp.value.keys[0].type", "step"}});
    // A step key holds its own value until the next key, so at 5 the curve still gives the first
    // key's 0.
    EXPECT_FLOAT_EQ(valueAt("ramp", 5), 0.0f);
    send({"/set", {"ring.sweep[0].keys[1].value", 180.0}});
    EXPECT_EQ(get("ring.sweep[0].keys[1].value"), std::vector<OscOut>{180.0f});
    // A number among a vector's curves is a curve that holds it, as the source would have it;
    // a vector of numbers alone would be a constant, which needs the show loaded again.
    send({"/set", {"ring.sweep[1]", 90.0}});
    EXPECT_EQ(get("ring.sweep[1].keys[0].value"), std::vector<OscOut>{90.0f});
    EXPECT_EQ(get("ring.sweep[1]"), std::vector<OscOut>{90.0f});
    // Component 1 is already a held number, so making component 0 one too would leave no curve in
    // the vector.
    EXPECT_NE(refusal({"/set", {"ring.sweep[0]", 90.0}}).find("would become a constant"),
              std::string::npos);

    send({"/set", {"timeline.soft[1].start", 22.0}});
    // The clip is fetched from the graph after the change. The source's second clip of soft is the
    // first on track 1 here, so the address counts a node's clips and not places on a track.
    const auto* clip = graph_->tracks[1]->pointerAt<TimelineClip>(0);
    EXPECT_FLOAT_EQ(clip->start(), 22.0f);
    // Moving the clip's start must not detach it from the operator it shows.
    EXPECT_EQ(clip->op(), named("soft"));
    EXPECT_EQ(get("timeline.soft[1].start"), std::vector<OscOut>{22.0f});
}

TEST_F(RemoteOnAShow, MappedFadersCoverTheirRange) {
    EXPECT_NE(refusal({"/soft.radius", {0.5}}).find("is not mapped"), std::string::npos);
    // Mapping without a range takes the limits the field's schema states. A fader at 0.5 then
    // gives 0.5 * 1024 = 512, and 0.0003 gives 0.31, which rounds to 0.
    send({"/map", {"soft.radius"}});  // the field's limits, 0-1024
    send({"/soft.radius", {0.5}});
    EXPECT_EQ(get("soft.radius"), std::vector<OscOut>{512});
    send({"/soft.radius", {0.0003}});  // an integer field takes the nearest integer
    EXPECT_EQ(get("soft.radius"), std::vector<OscOut>{0});
    // With a range of its own the fader runs from LOW to HIGH: 1 + 0.25 * (3 - 1) = 1.5.
    send({"/map", {"gain.value", 1.0, 3.0}});
    send({"/gain.value", {0.25}});
    EXPECT_FLOAT_EQ(valueAt("gain", 0), 1.5f);
    send({"/map", {"ring.sweep[1].keys[0].value"}});  // sweep's limits, 0-360
    send({"/ring.sweep[1].keys[0].value", {1.0}});
    EXPECT_EQ(get("ring.sweep[1].keys[0].value"), std::vector<OscOut>{360.0f});
    // A range is checked when it is mapped, against the field's limits and the fixed point, so a
    // bad one is refused before a fader moves. A mapping also needs a single number, which rules
    // out whole vectors and named settings.
    struct Case {
        OscMessage message;
        const char* fault;
    } cases[] = {
        {{"/gain.value", {1.5}}, "from 0 to 1"},
        {{"/map", {"gain.value"}}, "states no limits"},
        {{"/map", {"gain.value", 0.0, 20000.0}}, "fixed point"},
        {{"/map", {"soft.radius", 0.0, 2000.0}}, "outside radius's range"},
        {{"/map", {"ring.segments"}}, "drives one number"},
        {{"/map", {"ramp.value.after"}}, "drives one number"},
        {{"/unmap", {"ramp.value"}}, "is not mapped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.message));
        EXPECT_NE(refusal(c.message).find(c.fault), std::string::npos) << refusal(c.message);
    }
    send({"/unmap", {"gain.value"}});
    EXPECT_NE(refusal({"/gain.value", {0.5}}).find("is not mapped"), std::string::npos);
}

TEST_F(RemoteOnAShow, TheTransportMovesAndAnswersItsTime) {
    send({"/time", {4.0}});
    EXPECT_DOUBLE_EQ(transport_.position(), 4.0);
    // The show is 30 seconds long. A time past its end is refused rather than clamped, so the
    // position stays at 4.
    EXPECT_NE(refusal({"/time", {31.0}}).find("from 0 to 30"), std::string::npos);
    EXPECT_DOUBLE_EQ(transport_.position(), 4.0);
    const auto reply = send({"/time", {}});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->path, "/time");
    EXPECT_EQ(reply->values, std::vector<OscOut>{4.0f});
    send({"/pause", {0.0}});  // a button's release
    // A push button sends 1 when pressed and 0 when let go. Acting on the 0 too would run the
    // command twice for each press.
    EXPECT_FALSE(transport_.paused);
    send({"/pause", {}});
    EXPECT_TRUE(transport_.paused);
    send({"/play", {1.0}});
    EXPECT_FALSE(transport_.paused);
}

TEST_F(RemoteOnAShow, StringsAreReadAgainstTheSourceAsSetReadsThem) {
    // This text is read in the background, so send() returns before the curve has changed, and the
    // value may be checked only after settle().
    send({"/set", {"ramp.value", "{keys: [[0, 5], [10, 5]]}"}});
    EXPECT_EQ(settle(), std::vector<std::string>{});
    EXPECT_FLOAT_EQ(valueAt("ramp", 3), 5.0f);
    send({"/set", {"ramp.value.keys", "[[0, 1], [4, 2]]"}});
    EXPECT_EQ(settle(), std::vector<std::string>{});
    // Only the keys were replaced this time: from 1 at 0 to 2 at 4, which gives 1.5 at 2.
    EXPECT_FLOAT_EQ(valueAt("ramp", 2), 1.5f);
    send({"/set", {"ring.sweep", "[90, 270]"}});  // a vector animated, then held constant
    const std::vector<std::string> faults = settle();
    // The refusal comes out of settle() and not out of send(), because whether the text fits is
    // known only once it has been read.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("changed from a curve to a constant"), std::string::npos) << faults[0];
    struct Case {
        const char* address;
        const char* text;
        const char* fault;
    } cases[] = {
        {"soft.radius", "5000", "outside"},
        {"gain.value", "{keys: [[0, 1]]}", "changed from a constant to a curve"},
        {"gain.value", "{link: ramp}", "changed from a constant to a link"},
        {"gain.value", "[1, 2", "gain.value"},
        {"ramp.value.keys[5]", "[1, 2]", "keys"},
    };
    // Each string is settled before the next is sent, so the one fault collected belongs to the
    // case at hand.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address + std::string(" ") + c.text);
        send({"/set", {c.address, c.text}});
        const std::vector<std::string> got = settle();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_NE(got[0].find(c.fault), std::string::npos) << got[0];
    }
    // None of the refused strings for gain has left a trace: it still has the 2 it was loaded
    // with.
    EXPECT_FLOAT_EQ(valueAt("gain", 0), 2.0f);
}

// A number sent while a string value for the same curve is being read is put in again over
// the string's result, and the next string value is read against a text that holds both.
TEST_F(RemoteOnAShow, NumbersAndStringsOnOneCurveKeepTheirOrder) {
    send({"/set", {"ramp.value.keys[1]", "{time: 10, value: 30, type: smooth}"}});
    // No settle() in between, so this number arrives while the string above may still be being
    // read.
    send({"/set", {"ramp.value.keys[0].value", 7.0}});
    EXPECT_EQ(settle(), std::vector<std::string>{});
    EXPECT_EQ(get("ramp.value.keys[0].value"), std::vector<OscOut>{7.0f});
    EXPECT_EQ(get("ramp.value.keys[1].value"), std::vector<OscOut>{30.0f});
    send({"/set", {"ramp.value.keys[1].time", "12"}});
    EXPECT_EQ(settle(), std::vector<std::string>{});
    // The string set only the time of key 1. Key 0 would fall back to the source's 0 if the
    // earlier number were missing from the text it was read against.
    EXPECT_EQ(get("ramp.value.keys[0].value"), std::vector<OscOut>{7.0f});
    EXPECT_EQ(get("ramp.value.keys[1].time"), std::vector<OscOut>{12.0f});
    EXPECT_EQ(get("ramp.value.keys[1].type"), std::vector<OscOut>{std::string("smooth")});
}

// Beside an editor: the values put in live are listed by field as `set` writes them (a later
// value over a part of an earlier one replacing it), a value the editor puts there forgets
// the remote's without touching the graph, and string values are read against the source the
// editor wrote, with the live values it does not hold brought in.
TEST_F(RemoteOnAShow, BesideAnEditorLiveValuesAreListedForgottenAndReadAgainstItsText) {
    using authoring::Assignment;
    // A field's, as NAME.FIELD.
    const auto listed = [&](const std::string& field) {
        // Splits at the first dot and turns the field's name into its place in the class's schema,
        // because the control lists live values by item number and field index.
        const std::string name = field.substr(0, field.find('.'));
        const auto& fields = findClass(named(name)->getType())->fields;
        const auto at = std::find_if(fields.begin(), fields.end(), [&](const FieldSchema& f) {
            return field.substr(name.size() + 1) == f.name;
        });
        std::vector<std::string> out;
        for (const Assignment& a :
             control_->liveValuesOf(itemNamed(name), static_cast<size_t>(at - fields.begin())))
            out.push_back(a.address + " = " + a.value);
        return out;
    };
    send({"/set", {"gain.value", 3.0}});
    send({"/set", {"ramp.value.keys[1].value", 20.0}});
    // Sets all the keys, so it takes the place of the single key value sent just before; the list
    // must then show one entry for ramp.
    send({"/set", {"ramp.value.keys", "[[0, 1], [4, 2]]"}});
    send({"/set", {"clouds.colorLow", "#0a0b0cff"}});
    EXPECT_EQ(settle(), std::vector<std::string>{});
    EXPECT_EQ(listed("gain.value"), std::vector<std::string>{"gain.value = 3"});
    EXPECT_EQ(listed("clouds.colorLow"),
              std::vector<std::string>{"clouds.colorLow = \"#0a0b0cff\""})
        << "a colour as it was sent";
    EXPECT_EQ(listed("ramp.value"), std::vector<std::string>{"ramp.value.keys = [[0, 1], [4, 2]]"});

    const int32_t gain = itemNamed("gain");
    ParameterValueRecord five;
    // The record holds numbers in the stream's fixed point, 1024 to the unit, so this is 5.
    five.constant = {5 * 1024};
    // The 0 is the field's index: value is the first field of the class.
    control_->heldElsewhere(gain, 0, five);
    EXPECT_EQ(listed("gain.value"), std::vector<std::string>{});
    EXPECT_EQ(control_->heldValue(gain, 0)->constant, five.constant);
    // The last key of ramp is now 2 at 4 seconds and holds after that, and gain is still 3 in the
    // graph, though the control has the editor's 5 on record.
    EXPECT_FLOAT_EQ(valueAt("product", 5), 6.0f) << "the graph is the editor's to set: 3 * 2";

    // The editor writes ramp's last key and puts it into the show; a value set live after
    // that, then read into the text before the editor wrote it, is brought into the new text.
    std::string written = kOscShow;
    // The text searched for must occur in the show, as its position is used unchecked. It is eight
    // characters long, hence the count.
    written.replace(written.find("[10, 10]"), 8, "[10, 50]");
    // The edited text is compiled and read back to get ramp's value in the form a stream holds,
    // which is what heldElsewhere() takes.
    const authoring::StreamModel model =
        authoring::readStreamModel(authoring::compileShow(written, "remote.yaml"));
    const int32_t ramp = itemNamed("ramp");
    control_->heldElsewhere(
        ramp, 0, std::get<authoring::StreamParameter>(model.main.node(ramp).fields[0].value));
    EXPECT_EQ(listed("ramp.value"), std::vector<std::string>{});
    send({"/set", {"ramp.value.keys[0].value", 7.0}});
    // Sending a string makes the control read its text, and the number set just before is taken
    // into that text. The new source given below holds neither value.
    send({"/set", {"gain.value", "4"}});
    EXPECT_EQ(settle(), std::vector<std::string>{});
    control_->sourceChanged(written);
    send({"/set", {"ramp.value.keys[1].time", "12"}});
    EXPECT_EQ(settle(), std::vector<std::string>{});
    EXPECT_EQ(get("ramp.value.keys[0].value"), std::vector<OscOut>{7.0f});
    // heldElsewhere() left the graph alone, so 50 was never put into the curve by the editor's
    // call; it can only come from the text given to sourceChanged().
    EXPECT_EQ(get("ramp.value.keys[1].value"), std::vector<OscOut>{50.0f}) << "the new text";
    EXPECT_EQ(get("ramp.value.keys[1].time"), std::vector<OscOut>{12.0f});
}

// A stream's nodes go by the names decompile gives them, and its string values are read
// against the decompiled source.
TEST_F(RemoteOnAShow, AStreamsNodesGoByTheirDecompiledNames) {
    // Replaces the show and control made by SetUp(), now with names taken from the stream alone.
    attach(namingOfStream(stream_));
    EXPECT_NE(refusal({"/set", {"gain.value", 3.0}}).find("no node is named 'gain'"),
              std::string::npos);
    // Item 4 is gain, so product gives 3 * 5 = 15. Below, item 5 is ramp: held at 2, it makes
    // product 3 * 2 = 6.
    send({"/set", {"floatOperator4.value", 3.0}});
    EXPECT_FLOAT_EQ(valueAt("product", 5), 15.0f);
    send({"/set", {"#5.value", "{keys: [[0, 2], [10, 2]]}"}});
    EXPECT_EQ(settle(), std::vector<std::string>{});
    EXPECT_FLOAT_EQ(valueAt("product", 5), 6.0f);
}

TEST_F(RemoteOnAShow, EverySavedFuzzInputIsCarriedOutOrRefused) {
    int files = 0;
    for (const char* dir : {QF_OSC_FUZZ_CORPUS, QF_OSC_FUZZ_REGRESSIONS}) {
        // A directory that does not exist is passed over, so either one may be absent.
        if (!std::filesystem::exists(dir)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            qf::testing::runOscInput(bytes);
            ++files;
        }
    }
    // Fails when neither directory gave a file, since the loop would otherwise pass without having
    // run anything.
    EXPECT_GT(files, 0);
}

// [SECTION] The log

TEST(RateLimitedLog, SaysAFewLinesASecondAndCountsTheRest) {
    std::vector<std::string> lines;
    RateLimitedLog log([&](const std::string& line) { lines.push_back(line); });
    // The time is handed to each call instead of being read from the clock inside, so the test
    // steps over a second without waiting.
    const auto start = RateLimitedLog::Clock::now();
    for (int i = 0; i < 100000; ++i) log.note("line " + std::to_string(i), start);
    EXPECT_EQ(lines.size(), size_t(RateLimitedLog::kLinesPerSecond));
    // After 999 ms the second is not over yet, so a flush writes no summary.
    log.flush(start + std::chrono::milliseconds(999));
    EXPECT_EQ(lines.size(), size_t(RateLimitedLog::kLinesPerSecond));
    log.note("next second", start + std::chrono::milliseconds(1001));
    ASSERT_EQ(lines.size(), size_t(RateLimitedLog::kLinesPerSecond) + 2);
    EXPECT_NE(lines[3].find("99997 more ignored in that second (100000 ignored"), std::string::npos)
        << lines[3];
    EXPECT_EQ(lines[4], "next second");
    // Of 100000 lines three were written, which leaves 99997; the line of the next second was
    // written and adds nothing.
    EXPECT_EQ(log.leftOut(), 99997);
}

TEST(OscEndpoint, TakesAPortOrAHostAndAPort) {
    // A port alone means the loopback address, so listening to other machines takes a host written
    // out.
    EXPECT_EQ(parseEndpoint("9000").host, "127.0.0.1");
    EXPECT_EQ(parseEndpoint("9000").port, 9000);
    EXPECT_EQ(parseEndpoint("0.0.0.0:57120").host, "0.0.0.0");
    // An IPv6 address has colons of its own, so it stands in brackets to set the port apart; the
    // brackets are not part of the host.
    EXPECT_EQ(parseEndpoint("[::1]:8000").host, "::1");
    // Neither half may be empty, the port must fit 16 bits (70000 does not), and digits followed
    // by anything else are refused rather than cut off.
    for (const char* bad : {"", "port", "70000", ":9000", "host:", "9000x"})
        EXPECT_THROW(parseEndpoint(bad), RemoteError) << bad;
}

}  // namespace
