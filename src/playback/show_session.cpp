#include "playback/show_session.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <optional>
#include <thread>
#include <utility>

#include "array/array_limits.h"
#include "bitmap/row_parallel.h"
#include "core/graph_loader.h"
#include "platform/gl_api.h"
#include "playback/show_primer.h"
#include "scene/drawing_families.h"

namespace qf {

namespace {

using Clock = std::chrono::steady_clock;

// Music decoded while the show opens: the first frames' worth; the rest waits until the opening
// is done, so that the decoder does not take a core from it.
constexpr double kStartUpMusicSeconds = 10.0;

// The music a show can reach: up to its end, and the frames the feed reads past a position (at
// most an array's elements). A longer file is checked to its end but held no further.
MusicSpan reachOf(const Graph& show) {
    return {show.lengthSeconds(), kMaxArrayCount};
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

ShowSession::ShowSession(SessionOptions options) : options_(std::move(options)) {}

ShowSession::~ShowSession() = default;

void ShowSession::startMusic() {
    if (!options_.music) return;
    const auto start = Clock::now();
    try {
        // The show's reach is told once its stream is read.
        const std::optional<MusicSpan> keep =
            options_.keepWholeMusic ? std::optional(MusicSpan{}) : std::nullopt;
        music_.emplace(MusicStream::decodeInBackground(*options_.music, options_.musicProgress,
                                                       kStartUpMusicSeconds, keep));
    } catch (const MusicError& e) {
        throw SessionError(SessionError::Step::Music, e.what());
    }
    timings_.musicMs = msSince(start);
}

void ShowSession::openContext() {
    const auto start = Clock::now();
    DisplaySettings& settings = options_.settings;
    DisplaySettings windowSize = settings;
    if (options_.windowWidth > 0 && options_.windowHeight > 0) {
        windowSize.width = options_.windowWidth;
        windowSize.height = options_.windowHeight;
        windowSize.fullScreen = false;
    }
    try {
        window_ =
            options_.surface == SessionOptions::Surface::Window
                ? createSdlWindow(windowSize, options_.screenSamples)
                : createHeadlessWindow(windowSize.width, windowSize.height, options_.screenSamples);
    } catch (const GlStartupError& e) {
        throw SessionError(SessionError::Step::Context, e.what());
    }
    GLint vertexUnits = 0;
    gl.GetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &vertexUnits);
    settings.vertexTextures = vertexUnits > 0;
    timings_.contextMs = msSince(start);
}

// The opening's progress: reading is the first 30 %, the precalculation that draws the rest, or
// with priming the next 30 %, and priming the last 40 %.
constexpr float kReadShare = 0.3f, kPrecalcShareWithPriming = 0.3f;

void ShowSession::prime(const GraphLoader& loader, const Hooks& hooks) {
    if (!options_.prime || !ShowPrimer::available()) return;
    const auto start = Clock::now();
    ShowPrimer primer(options_.stream, options_.settings);
    primer.prime(drawing_, loader.graph(), [&](float p) {
        constexpr float from = kReadShare + kPrecalcShareWithPriming;
        if (hooks.progress) hooks.progress(loader, from + (1.0f - from) * p);
    });
    timings_.primeMs = msSince(start);
}

void ShowSession::open(const Hooks& hooks) {
    const auto start = Clock::now();
    startMusic();
    // A copy: the context's probe writes into the session's settings while the reader reads.
    const DisplaySettings settings = options_.settings;
    registerDrawingFamilies();

    // The reader thread owns the loader until it is joined; the loader makes no GL call before
    // precalculate.
    std::optional<GraphLoader> loader;
    std::exception_ptr loadFailure;
    std::thread reader([&] {
        // The context takes the other core meanwhile; helper threads started while the driver
        // loads only wait for it (a third faster alone, measured).
        setBitmapThreadCountForThisThread(1);
        const auto readStart = Clock::now();
        try {
            loader.emplace(options_.stream, settings);
            loader->readStream();
            if (music_) music_->keepOnly(reachOf(loader->graph()));
            loader->precalculateOffscreen();
        } catch (...) {
            loadFailure = std::current_exception();
        }
        timings_.readMs = msSince(readStart);
    });
    try {
        openContext();
        if (hooks.contextReady) hooks.contextReady();
    } catch (...) {
        reader.join();
        throw;
    }
    reader.join();

    const auto precalcStart = Clock::now();
    try {
        if (loadFailure) std::rethrow_exception(loadFailure);
        if (!options_.settings.vertexTextures) loader->rebindVertexTextures(false);
        loader->graph().context.attachDrawing(&drawing_);
        const float share = options_.prime ? kPrecalcShareWithPriming : 1.0f - kReadShare;
        if (hooks.progress)
            loader->setProgressHook([&](const GraphLoader& l) {
                // The loader counts its reading as its first 30 % too.
                const float p = l.loadingProgress();
                hooks.progress(l, p <= kReadShare ? p
                                                  : kReadShare + (p - kReadShare) /
                                                                     (1.0f - kReadShare) * share);
            });
        loader->precalculate();
        timings_.precalcMs = msSince(precalcStart);
        prime(*loader, hooks);
        graph_ = loader->release();
        lengthSeconds_ = graph_->lengthSeconds();
    } catch (const StreamError& e) {
        throw SessionError(SessionError::Step::Load, options_.streamLabel + ": " + e.what());
    }
    if (music_) finishMusicCheck();
    timings_.openMs = msSince(start);
}

// Music damaged further in is refused before anything plays, as a whole decode would refuse it:
// the check of its frames ran beside the opening, long done by now.
void ShowSession::finishMusicCheck() {
    music_->decodeRest();
    try {
        music_->checkWhole();
    } catch (const MusicError& e) {
        throw SessionError(SessionError::Step::Music, e.what());
    }
}

std::unique_ptr<Graph> ShowSession::releaseGraph() {
    feed_.reset();
    return std::move(graph_);
}

AudioFeed* ShowSession::feed() {
    if (!feed_ && music_ && graph_) {
        try {
            feed_.emplace(*music_, graph_->audioTarget);
        } catch (const MusicError& e) {
            throw SessionError(SessionError::Step::Music, e.what());
        }
    }
    return feed_ ? &*feed_ : nullptr;
}

double endOfShow(double lengthSeconds, const MusicStream* music) {
    return music ? std::min(lengthSeconds, music->lengthSeconds()) : lengthSeconds;
}

double ShowSession::endSeconds() {
    try {
        return endOfShow(lengthSeconds_, music());
    } catch (const MusicError& e) {
        throw SessionError(SessionError::Step::Music, e.what());
    }
}

}  // namespace qf
