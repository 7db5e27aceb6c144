#include "session_options.h"

#include <string>

namespace qf::cli {

SessionOptions sessionOptions(const StreamSource& source, const DisplayOptions& display,
                              std::optional<std::filesystem::path> music,
                              SessionOptions::Surface surface) {
    SessionOptions options;
    options.stream = source.bytes;
    options.streamLabel = source.label;
    options.settings = display.settings();
    if (surface == SessionOptions::Surface::Headless) options.settings.fullScreen = false;
    options.screenSamples = display.screenSamples();
    options.music = std::move(music);
    options.surface = surface;
    return options;
}

void openSession(ShowSession& session, const ShowSession::Hooks& hooks) {
    try {
        session.open(hooks);
    } catch (const SessionError& e) {
        if (e.step() != SessionError::Step::Context) throw;
        const DisplaySettings& s = session.settings();
        throw CommandError("--size " + std::to_string(s.width) + "x" + std::to_string(s.height) +
                           ": " + e.what());
    }
}

}  // namespace qf::cli
