#pragma once

// The remote control's test show, a transport that only remembers what it is told, and one
// packet carried out on a fresh copy of the show as the network would hand it over: for the
// tests, the fuzzer and the replay of its saved inputs.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/graph_loader.h"
#include "osc_packet.h"
#include "remote_control.h"
#include "show_source.h"

namespace qf::testing {

// Items: settings 1, audio 2, product 3, gain 4, ramp 5, follower 6, soft 7, ground 8, clouds 9,
// its canvas 10, ring 11. soft has two clips, on two tracks. Its bitmaps and mesh are small:
// the fuzzer loads it for every input.
inline const std::string kOscShow = R"(nodes:
  - {class: FloatOperator, name: settings}
  - {class: ArrayConstant, name: audio, count: 4}
  - class: Multiply
    name: product
    children:
      - {class: FloatOperator, name: gain, value: 2}
      - class: FloatOperator
        name: ramp
        value: {keys: [[0, 0], [10, 10]]}
  - {class: FloatOperator, name: follower, value: {link: gain}}
  - class: Blur
    name: soft
    radius: 4
    children:
      - {class: Canvas, name: ground, width: 8, height: 8}
  - class: PerlinNoise
    name: clouds
    colorLow: "#102030ff"
    children:
      - {class: Canvas, width: 8, height: 8}
  - {class: Torus, name: ring, segments: [4, 4], sweep: [{keys: [[0, 90], [10, 360]]}, 180]}
timeline:
  - - {node: product, start: 0, end: 10}
    - {node: soft, start: 10, end: 20}
  - - {node: soft, start: 20, end: 30}
bindings:
  samples: settings
  aspect: settings
  msLinear: settings
  quality: settings
  vertexTextures: settings
  audio: audio
)";

struct FakeTransport : remote::RemoteTransport {
    double at = 0;
    bool paused = false;
    double position() const override { return at; }
    double end() const override { return 30; }
    void seek(double seconds) override { at = seconds; }
    void setPaused(bool p) override { paused = p; }
};

// Every message of the packet is carried out or refused with a RemoteError, and the values in
// the source's syntax are read and put in before it returns. Without readStrings, only the
// strings that may be names (letters alone) are taken: reading any other compiles the show
// three times, which the compiler's own fuzzer and the source editor's tests cover, and
// would slow the fuzzer a hundredfold.
inline void runOscInput(std::span<const uint8_t> bytes, bool readStrings = true) {
    static const std::vector<uint8_t> stream = authoring::compileShow(kOscShow, "osc.yaml");
    static const remote::ShowNaming naming = remote::namingOfSource(kOscShow, "osc.yaml");
    GraphLoader loader(stream, DisplaySettings{});
    loader.load();
    const std::unique_ptr<Graph> graph = loader.release();
    remote::RemoteControl control([](std::span<const uint8_t>) { return naming; });
    control.attach(*graph, stream, 0);
    FakeTransport transport;
    for (const remote::PacketPart& part : remote::decodePacket(bytes)) {
        if (!part.fault.empty()) continue;
        const auto command = remote::decodeCommand(part.message);
        if (const auto* c = std::get_if<remote::RemoteCommand>(&command)) {
            const bool aName = c->text && !c->text->empty() && c->text->size() <= 32 &&
                               std::all_of(c->text->begin(), c->text->end(), [](char ch) {
                                   return std::isalpha(static_cast<unsigned char>(ch));
                               });
            if (c->text && !aName && !readStrings) continue;
            try {
                control.handle(*c, transport);
            } catch (const remote::RemoteError&) {
            }
        }
    }
    for (control.collect(); control.reading(); control.collect())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

}  // namespace qf::testing
