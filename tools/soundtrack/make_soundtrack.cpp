// Synthesises the sample show's soundtrack: 163 s of 120 BPM electronic music in A minor,
// built only from oscillators and noise, written as a 16-bit stereo 44.1 kHz WAV.
//
//     make_soundtrack OUT.wav
//
// The output is the same on every run (a fixed noise generator, no clock, no threads) and the
// file appears whole or not at all.
//
// [SECTION] Timing and arrangement
// [SECTION] Oscillators and filters
// [SECTION] Instruments
// [SECTION] Mix and WAV output

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

// [SECTION] Timing and arrangement

constexpr int kRate = 44100;
constexpr int kSeconds = 163;
constexpr int64_t kFrames = int64_t{kRate} * kSeconds;
constexpr int kBeat = kRate / 2;  // frames; 120 BPM
constexpr int kEighth = kBeat / 2;
constexpr int kSixteenth = kBeat / 4;
constexpr int kBar = 4 * kBeat;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Equal-tempered pitch of a MIDI note, from a table: the voices ask for it every frame.
double midiHz(int note) {
    static const std::array<double, 128> table = [] {
        std::array<double, 128> hz{};
        for (int n = 0; n < 128; ++n)
            hz[static_cast<size_t>(n)] = 440.0 * std::pow(2.0, (n - 69) / 12.0);
        return hz;
    }();
    return table[static_cast<size_t>(std::clamp(note, 0, 127))];
}

// Am, F, C/G, G: two bars each, an eight-bar loop. Pad notes move by a step at most, so the
// changes stay smooth; the bass plays the roots two octaves down.
struct Chord {
    std::array<int, 3> pad;
    int bass;
};
constexpr std::array<Chord, 4> kChords = {{
    {{57, 60, 64}, 33},
    {{57, 60, 65}, 29},
    {{55, 60, 64}, 36},
    {{55, 59, 62}, 31},
}};

// How loud each part plays in a section; the bars are 2 s long. `hat` is the hat between
// the beats, `hatOnBeat` the one on them.
struct Section {
    int firstBar;
    float kick, hat, hatOnBeat, clap, bass, pad, lead;
};
constexpr std::array<Section, 7> kSections = {{
    {0, 0, 0.3f, 0, 0, 0, 1, 0},         // intro: pad and a soft hat
    {4, 1, 0.7f, 0, 0, 1, 0.8f, 0},      // beat and bass
    {16, 1, 1, 0.5f, 1, 1, 0.8f, 0},     // full groove
    {32, 0, 0.4f, 0, 0, 0.7f, 1, 1},     // breakdown: arpeggio over the pad
    {40, 1, 1, 0.6f, 1, 1, 0.7f, 1},     // everything
    {72, 1, 0.7f, 0, 1, 0.8f, 0.9f, 0},  // winding down
    {78, 0, 0.3f, 0, 0, 0, 1, 0},        // outro: the pad alone, fading
}};

const Section& sectionAt(int64_t frame) {
    const int64_t bar = frame / kBar;
    const Section* s = &kSections[0];
    for (const Section& candidate : kSections)
        if (bar >= candidate.firstBar) s = &candidate;
    return *s;
}

const Chord& chordAt(int64_t frame) {
    return kChords[static_cast<size_t>(frame / (2 * kBar) % kChords.size())];
}

// [SECTION] Oscillators and filters

// xorshift32: fixed sequence, so the noise is the same on every platform.
struct Noise {
    uint32_t state = 0x9E3779B9u;
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// Sine by table lookup with linear interpolation: the mix runs tens of oscillators per frame.
class SineTable {
public:
    SineTable() {
        for (size_t i = 0; i <= kSize; ++i)
            table_[i] = static_cast<float>(std::sin(kTwoPi * static_cast<double>(i) / kSize));
    }
    // phase in turns, any value.
    float operator()(double phase) const {
        const double x = phase * kSize;
        const auto whole = static_cast<int64_t>(std::floor(x));
        const auto i = static_cast<size_t>(whole & (kSize - 1));
        const auto f = static_cast<float>(x - static_cast<double>(whole));
        return table_[i] + f * (table_[i + 1] - table_[i]);
    }

private:
    static constexpr size_t kSize = 4096;
    std::array<float, kSize + 1> table_;
};
const SineTable sine;

// Band-limited sawtooth (polyBLEP), so high pad and bass notes do not alias into whistles.
struct Saw {
    double phase = 0;  // turns
    float next(double hz) {
        const double dt = hz / kRate;
        phase += dt;
        if (phase >= 1) phase -= 1;
        double v = 2 * phase - 1;
        if (phase < dt) {
            const double t = phase / dt;
            v -= t + t - t * t - 1;
        } else if (phase > 1 - dt) {
            const double t = (phase - 1) / dt;
            v -= t * t + t + t + 1;
        }
        return static_cast<float>(v);
    }
};

// Chamberlin state-variable filter: low and band outputs, cutoff settable per sample.
struct Svf {
    float low = 0, band = 0;
    float lowpass(float in, float hz, float q = 0.7f) {
        // 2 sin(pi hz / rate), to first order: a slightly higher cutoff near the top, no sin.
        const float f = 2 * static_cast<float>(std::numbers::pi) * std::min(hz, 6000.0f) / kRate;
        low += f * band;
        const float high = in - low - band / q;
        band += f * high;
        return low;
    }
};

// First-order high-pass, for the hats' sizzle.
struct HighPass {
    float previousIn = 0, out = 0;
    float next(float in, float a) {
        out = a * (out + in - previousIn);
        previousIn = in;
        return out;
    }
};

// [SECTION] Instruments

// Every drum hit sounds the same, so each drum is rendered once and replayed; likewise the
// envelopes of the bass, the arpeggio and the ducking, which depend only on the time since
// their note began. The mix loop then needs no exp at all.
std::vector<float> table(int64_t frames, auto&& at) {
    std::vector<float> out(static_cast<size_t>(frames));
    for (int64_t i = 0; i < frames; ++i)
        out[static_cast<size_t>(i)] = static_cast<float>(at(static_cast<double>(i) / kRate));
    return out;
}

// A sine whose pitch falls from 150 to 45 Hz, with a short click on top.
std::vector<float> kickSound(Noise& noise) {
    double phase = 0;
    return table(kRate * 45 / 100, [&](double t) {
        phase += (45 + 105 * std::exp(-t * 28)) / kRate;
        const double click = t < 0.003 ? noise.next() * 0.3 * (1 - t / 0.003) : 0;
        return std::sin(kTwoPi * phase) * std::exp(-t * 7) + click;
    });
}

// High-passed noise, short.
std::vector<float> hatSound(Noise& noise) {
    HighPass highPass;
    return table(kRate * 12 / 100,
                 [&](double t) { return highPass.next(noise.next(), 0.6f) * std::exp(-t * 55); });
}

// Noise through a band around 1.5 kHz plus a 190 Hz thump.
std::vector<float> clapSound(Noise& noise) {
    Svf body;
    HighPass highPass;
    return table(kRate * 3 / 10, [&](double t) {
        const float n = highPass.next(body.lowpass(noise.next(), 3000), 0.85f);
        return 1.4 * n * std::exp(-t * 16) + 0.5 * std::sin(kTwoPi * 190 * t) * std::exp(-t * 30);
    });
}

// A note's envelope: a 2 to 2.5 ms ramp, then an exponential decay.
std::vector<float> pluck(int64_t frames, double decay, double ramp) {
    return table(frames, [=](double t) { return std::exp(-t * decay) * std::min(1.0, t / ramp); });
}

// Eighth notes on the chord's root, every fourth an octave up, each a plucked saw whose
// filter closes after the attack.
struct Bass {
    const std::vector<float> envelope = pluck(kEighth, 6, 0.0025);
    Saw saw;
    double subPhase = 0;
    Svf filter;
    float next(int64_t frame) {
        const int64_t eighth = frame / kEighth;
        const float env = envelope[static_cast<size_t>(frame % kEighth)];
        const double hz = midiHz(chordAt(frame).bass + (eighth % 4 == 2 ? 12 : 0));
        subPhase += hz / kRate;
        const float raw = 0.6f * saw.next(hz) + 0.4f * sine(subPhase);
        return filter.lowpass(raw, 150 + 1400 * env * env, 1.2f) * env;
    }
};

// Three chord notes as detuned saws, tuned apart on the two sides so they beat against each
// other across the stereo field: wide, and swelling at every chord change.
struct Pad {
    const std::array<double, 2> detune = {std::pow(2.0, 7 / 1200.0), std::pow(2.0, -7 / 1200.0)};
    std::array<Saw, 6> saws;
    std::array<Svf, 2> filters;
    std::array<float, 2> next(int64_t frame) {
        const Chord& chord = chordAt(frame);
        const double inChord = static_cast<double>(frame % (2 * kBar)) / kRate;  // 0..4 s
        const float swell =
            static_cast<float>(std::min(1.0, inChord / 0.6) * std::min(1.0, (4.0 - inChord) / 0.4));
        const float sweep =
            900 + 600 * sine(static_cast<double>(frame) / (kRate * 16.0));  // 16 s cycle
        std::array<float, 2> out{};
        for (size_t side = 0; side < 2; ++side) {
            float sum = 0;
            for (size_t n = 0; n < 3; ++n)
                sum += saws[side * 3 + n].next(midiHz(chord.pad[n]) * detune[side]);
            out[side] = filters[side].lowpass(sum / 3, sweep) * swell;
        }
        return out;
    }
};

// Sixteenth-note arpeggio of the chord two octaves up: a bell-like sine with its octave.
struct Lead {
    const std::vector<float> envelope = pluck(kSixteenth, 14, 0.002);
    double phase = 0;
    float next(int64_t frame) {
        static constexpr std::array<size_t, 8> kOrder = {0, 1, 2, 1, 0, 2, 1, 2};
        const int64_t step = frame / kSixteenth;
        const int note = chordAt(frame).pad[kOrder[static_cast<size_t>(step % 8)]] + 24;
        phase += midiHz(note) / kRate;
        return (sine(phase) + 0.3f * sine(2 * phase)) *
               envelope[static_cast<size_t>(frame % kSixteenth)];
    }
};

// [SECTION] Mix and WAV output

// Soft saturation that keeps small signals linear and never exceeds 1.
float softClip(float x) {
    x = std::clamp(x, -3.0f, 3.0f);
    return x * (27 + x * x) / (27 + 9 * x * x);
}

// The sample of a one-shot sound `since` frames after it started, 0 once it is over.
float replay(const std::vector<float>& sound, int64_t since) {
    return since < static_cast<int64_t>(sound.size()) ? sound[static_cast<size_t>(since)] : 0;
}

std::vector<int16_t> render() {
    std::vector<int16_t> out(static_cast<size_t>(kFrames) * 2);
    Noise noise;
    const std::vector<float> kick = kickSound(noise), hat = hatSound(noise),
                             clap = clapSound(noise);
    // The kick ducks the bass and pad: the pump that makes the beat visible in the mix.
    const std::vector<float> duck =
        table(kBeat, [](double t) { return 1 - 0.55 * std::exp(-t / 0.09); });
    Bass bass;
    Pad pad;
    Lead lead;
    // A ping-pong echo on the arpeggio: three sixteenths on the left, six on the right.
    std::vector<float> echoLeft(static_cast<size_t>(3 * kSixteenth)),
        echoRight(static_cast<size_t>(6 * kSixteenth));
    size_t echoLeftAt = 0, echoRightAt = 0;

    for (int64_t f = 0; f < kFrames; ++f) {
        const Section& s = sectionAt(f);
        const int64_t inBeat = f % kBeat;
        const int64_t beatInBar = f / kBeat % 4;

        const float k = s.kick * replay(kick, inBeat);
        const float ducked = s.kick > 0 ? duck[static_cast<size_t>(inBeat)] : 1;
        const float hatAccent = inBeat >= kEighth ? s.hat : s.hatOnBeat * 0.5f;
        const float h = hatAccent * replay(hat, f % kEighth);
        const bool backbeat = beatInBar == 1 || beatInBar == 3;
        const float c = backbeat ? s.clap * replay(clap, inBeat) : 0;
        const float b = s.bass > 0 ? s.bass * bass.next(f) * ducked : 0;
        const std::array<float, 2> p = pad.next(f);
        const float l = s.lead > 0 ? s.lead * lead.next(f) : 0;

        const float echoL = echoLeft[echoLeftAt], echoR = echoRight[echoRightAt];
        echoLeft[echoLeftAt] = l + 0.45f * echoR;
        echoRight[echoRightAt] = 0.45f * echoL;
        echoLeftAt = (echoLeftAt + 1) % echoLeft.size();
        echoRightAt = (echoRightAt + 1) % echoRight.size();

        // Hats lean right, the clap left, the arpeggio's echo bounces between the sides.
        const float padGain = 0.5f * s.pad * ducked;
        float left = 0.8f * k + 0.15f * h + 0.3f * c + 0.45f * b + padGain * p[0] +
                     0.12f * (l + 0.6f * echoL);
        float right = 0.8f * k + 0.22f * h + 0.24f * c + 0.45f * b + padGain * p[1] +
                      0.12f * (0.6f * l + 0.6f * echoR);

        // Fades: in over the first half second, out over the last six seconds.
        const double t = static_cast<double>(f) / kRate;
        const auto fade = static_cast<float>(std::min({1.0, t / 0.5, (kSeconds - t) / 6.0}));
        left = softClip(left * fade);
        right = softClip(right * fade);
        out[static_cast<size_t>(2 * f)] = static_cast<int16_t>(std::lround(left * 32767));
        out[static_cast<size_t>(2 * f + 1)] = static_cast<int16_t>(std::lround(right * 32767));
    }
    return out;
}

void put(std::string& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
}

// 16-bit PCM stereo WAV, written beside the target and renamed into place.
bool writeWav(const std::string& path, const std::vector<int16_t>& samples) {
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string header = "RIFF";
    put(header, 36 + dataBytes, 4);
    header += "WAVEfmt ";
    put(header, 16, 4);
    put(header, 1, 2);  // PCM
    put(header, 2, 2);  // channels
    put(header, kRate, 4);
    put(header, kRate * 4, 4);  // bytes per second
    put(header, 4, 2);          // bytes per frame
    put(header, 16, 2);         // bits per sample
    header += "data";
    put(header, dataBytes, 4);

    std::string data(dataBytes, '\0');
    for (size_t i = 0; i < samples.size(); ++i) {
        const auto v = static_cast<uint16_t>(samples[i]);
        data[2 * i] = static_cast<char>(v & 0xff);
        data[2 * i + 1] = static_cast<char>(v >> 8);
    }

    const std::string temp = path + ".tmp";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "make_soundtrack: cannot write %s: %s\n", temp.c_str(),
                     std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
                         std::fwrite(data.data(), 1, data.size(), file) == data.size();
    const int error = errno;
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "make_soundtrack: cannot write %s: %s\n", temp.c_str(),
                     std::strerror(written ? errno : error));
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "make_soundtrack: cannot rename %s to %s: %s\n", temp.c_str(),
                     path.c_str(), std::strerror(errno));
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_soundtrack OUT.wav\n");
        return 2;
    }
    return writeWav(argv[1], render()) ? 0 : 1;
}
