#include "playback/player_startup.h"

#include <cstdio>
#include <memory>

#include "core/demo_context.h"
#include "core/graph_loader.h"
#include "platform/gl_api.h"
#include "platform/gl_context.h"
#include "platform/loading_screen.h"
#include "platform/setup_dialog.h"
#include "playback/audio_feed.h"
#include "playback/audio_output.h"
#include "playback/music_stream.h"
#include "render/drawing_families.h"

namespace qf {

bool processorSupported() {
#if defined(__i386__) || defined(__x86_64__)
    return __builtin_cpu_supports("sse") && __builtin_cpu_supports("sse2");
#else
    return true;  // no such extensions to ask for elsewhere
#endif
}

int runPlayer(const PlayerOptions& options) {
    const bool window = !options.headless;
    // Message boxes only where a window could be shown.
    const bool boxes = window && displayAvailable();

    if (!processorSupported()) {
        showStartupError("Sorry, sse/sse2 is required to run this demo.", boxes);
        return 1;
    }

    DisplaySettings settings = options.settings;
    if (options.showSetupDialog) {
        try {
            if (runSetupDialog(settings) == SetupOutcome::Exit) return 0;
        } catch (const SetupDialogError& e) {
            showStartupError(std::string("cannot show the set-up dialog: ") + e.what(), false);
            return 1;
        }
    }

    // The music is checked before the long load, so a missing file is reported at once.
    std::unique_ptr<MusicStream> music;
    try {
        music = std::make_unique<MusicStream>(MusicStream::decode(options.music));
    } catch (const MusicError& e) {
        showStartupError(e.what(), boxes);
        return 1;
    }

    DemoContext::instance().setScreenSize(settings.width, settings.height);
    std::unique_ptr<MainWindow> mainWindow;
    try {
        mainWindow = window ? createSdlWindow(settings)
                            : createHeadlessWindow(settings.width, settings.height);
    } catch (const GlStartupError& e) {
        showStartupError(e.what(), boxes);
        return 1;
    }

    GLint vertexUnits = 0;
    gl.GetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &vertexUnits);
    settings.vertexTextures = vertexUnits > 0;
    if (!settings.vertexTextures) {
        showStartupError(
            "Sorry, your graphics card is not OpenGL 2.0 compatible. \n(No vertex texture image "
            "units are available.)",
            boxes);
        return 1;
    }

    registerDrawingFamilies();
    LoadingScreen loadingScreen(*mainWindow);
    std::unique_ptr<Graph> graph;
    try {
        GraphLoader loader(options.stream, settings,
                           [&](const GraphLoader& l) { loadingScreen.show(l); });
        loader.load();
        graph = loader.release();
    } catch (const StreamError& e) {
        showStartupError("cannot load " + options.streamLabel + ": " + e.what(), boxes);
        return 1;
    }
    gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    mainWindow->present();

    std::string note;
    std::unique_ptr<PlaybackClock> clock = openPlaybackClock(*music, options.audio, &note);
    if (!note.empty()) std::fprintf(stderr, "quillfen: %s\n", note.c_str());
    AudioFeed feed(*music, graph->audioTarget);
    runFrameLoop(*graph, *mainWindow, *clock, &feed, options.endMs);
    return 0;
}

}  // namespace qf
