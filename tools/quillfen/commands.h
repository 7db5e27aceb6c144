#pragma once

#include <optional>
#include <string>

#include "display_options.h"
#include "playback/player_startup.h"

namespace qf::cli {

// A message from the libraries (a start-up failure, a note, a shader's build log) for the
// person running the tool, on stderr and marked as quillfen's.
void printMessage(const std::string& message);

struct InspectOptions {
    std::string stream;  // empty: the embedded stream
    bool json = false;
};
int runInspect(const InspectOptions& options);

struct EvalOptions {
    std::string stream;  // empty: the embedded stream
    int item = 0;
    float time = 0.0f;  // demo seconds
    bool json = false;
    std::string out;         // output file of families that write one (PNG, OBJ)
    std::string samples;     // "A:B:N": N spline parameters from A to B
    DisplayOptions display;  // the screen render items draw on and the show's bindings
};
int runEval(const EvalOptions& options);

struct CompileOptions {
    std::string source;  // show source (YAML)
    std::string output;  // stream file
    bool quiet = false;
};
int runCompile(const CompileOptions& options);

struct DecompileOptions {
    std::string stream;  // empty: the embedded stream
    std::string output;  // show source; PNGs of raw bitmaps go beside it
};
int runDecompile(const DecompileOptions& options);

// The show source format's JSON Schema, into output (standard output when empty).
int runSchema(const std::string& output);

struct ClassesOptions {
    std::string name;  // a class name (any case) or type id; empty: every class
    bool json = false;
    bool markdown = false;
};
// The class reference: the list of classes, or one class with its inputs and fields.
int runClasses(const ClassesOptions& options);

struct PlayOptions {
    std::string stream;  // empty: the embedded stream
    DisplayOptions display;
    std::string music = kDefaultMusicFile;
    bool noAudio = false;
    bool headless = false;
    double from = 0;  // seconds into the show where playing starts
    double until = kDemoEndSeconds;
    bool stats = false;  // frame-time statistics at the end
    bool watch = false;  // reload the show when its files change
};
int runPlay(const PlayOptions& options);

struct RenderOptions {
    std::string stream;  // empty: the embedded stream
    std::string out;     // video file, numbered PNG pattern, or PNG with --frame
    DisplayOptions display;
    int fps = 60;
    double from = 0.0;
    std::optional<double> to;     // default: the end of the show or of the music
    std::optional<double> frame;  // one frame at this time
    std::string music = kDefaultMusicFile;
    bool quiet = false;
    std::string sheet;  // COLSxROWS: a contact sheet of moments into one PNG
    std::string at;     // the sheet's moments, comma-separated; default: evenly spaced
};
int runRender(const RenderOptions& options);

struct BenchOptions {
    std::string stream;  // empty: the embedded stream
    DisplayOptions display;
    int fps = 60;
    double from = 0.0;
    std::optional<double> to;  // default: the end of the show or of the music
    std::string music = kDefaultMusicFile;
    bool noAudio = false;
    bool json = false;
    bool quiet = false;
    bool drawCosts = false;  // time every draw alone and list where the time goes
};
int runBench(const BenchOptions& options);

}  // namespace qf::cli
