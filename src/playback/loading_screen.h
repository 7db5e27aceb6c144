#pragma once

// What the window shows while a stream loads: the show's own loading-screen graph, driven by
// the progress from 0 to 1 instead of seconds, or else a plain bar. Every step also handles the
// window's events, so Escape and closing the window work during a long load.

#include "core/graph_loader.h"

namespace qf {

class MainWindow;

class LoadingScreen {
public:
    explicit LoadingScreen(MainWindow& window) : window_(window) {}

    // The loader's progress hook: one loading frame, presented.
    void show(const GraphLoader& loader) { show(loader, loader.loadingProgress()); }
    // One loading frame of loader's loading screen at progress p (0..1), presented.
    void show(const GraphLoader& loader, float p);

    // The built-in bar at progress p (0..1) into the bound frame-buffer: white, fading to black
    // over the last fifth.
    static void drawBar(float p);

private:
    MainWindow& window_;
};

}  // namespace qf
