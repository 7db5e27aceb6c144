#pragma once

// Shows for the drawing benchmarks: a source compiled and opened as the player opens it, on a
// headless surface of the given size, with no music.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "playback/show_session.h"
#include "show_source.h"

namespace qf::bench {

struct LoadedShow {
    std::vector<uint8_t> stream;
    std::unique_ptr<ShowSession> session;
    Graph& graph() { return session->graph(); }
};

inline LoadedShow openShow(const std::string& source, const char* label, int width, int height) {
    LoadedShow show;
    show.stream = authoring::compileShow(source, label);
    SessionOptions options;
    options.stream = show.stream;
    options.streamLabel = label;
    options.settings.width = width;
    options.settings.height = height;
    show.session = std::make_unique<ShowSession>(std::move(options));
    show.session->open();
    return show;
}

}  // namespace qf::bench
