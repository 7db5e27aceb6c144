#pragma once

// What the player draws over the show: a small panel of figures (the time, the clips on
// screen, frames per second and the frame's drawing time) when the viewer asks for it, and a
// one-line banner (why a reloaded show was refused) until it is cleared. Text is rasterised on
// the CPU into two small textures, again only when it changed, at most ten times a second.

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace qf {

class Graph;
class MainWindow;

class PlayerOverlay {
public:
    PlayerOverlay() = default;
    ~PlayerOverlay();  // the GL context must still be current
    PlayerOverlay(const PlayerOverlay&) = delete;
    PlayerOverlay& operator=(const PlayerOverlay&) = delete;

    // Empty hides the banner.
    void setBanner(std::string text) { banner_.text = std::move(text); }
    const std::string& banner() const { return banner_.text; }

    // Marks the start of a frame: the figures are measured from one start to the next.
    void frameStarted();
    // Draws into the window's frame-buffer, over the frame just drawn at demo time t; before
    // present. Draws nothing when there is neither a banner nor figures to show.
    void draw(MainWindow& window, const Graph& graph, float t, bool showFigures, bool paused);

    // The panel's lines: time (and whether paused), the clips on screen, rate and cost.
    static std::vector<std::string> figureLines(double t, bool paused, const std::string& clips,
                                                double framesPerSecond, double frameMs);

private:
    using Clock = std::chrono::steady_clock;
    struct Panel {
        std::string text;   // what to show, lines split by '\n'
        std::string drawn;  // what the texture holds
        uint32_t texture = 0;
        int32_t width = 0, height = 0;
        Clock::time_point rasterised;
    };
    // Rasterises the panel's text again when it changed (soon enough) and draws its texture
    // with its top-left corner at (x, y) pixels from the window's top-left.
    static void drawPanel(Panel& panel, int32_t x, int32_t y, int32_t width, uint32_t background,
                          bool now);

    Panel figures_, banner_;
    Clock::time_point frameStart_;
    std::deque<double> intervals_, drawing_;  // seconds, the latest frames
};

}  // namespace qf
