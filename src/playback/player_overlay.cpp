/*
 * Keeps running averages of frame timing and draws up to two text panels over the finished frame.
 * frameStarted() stamps the frame's start, and draw() later measures from that stamp, so it has to
 * come after it in each frame. draw() sets up a plain two-dimensional pixel view, composes the
 * figures and hands each panel to drawPanel(), which keeps the text in a texture and uploads it
 * again only when the text or width has changed. The timing lists and the panels' cached textures
 * are the state carried from one frame to the next.
 */
#include "playback/player_overlay.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "bitmap/pixel_buffer.h"
#include "bitmap/text_rasterizer.h"
#include "platform/gl_api.h"
#include "platform/gl_context.h"
#include "platform/gl_helpers.h"
#include "platform/gl_state.h"
#include "playback/frame_stats.h"

namespace qf {

namespace {

constexpr int32_t kLineHeight = 16;  // pixels
constexpr int32_t kMargin = 4;
constexpr float kEmPoints = 9.0f;  // 12 pixels
constexpr size_t kAveragedFrames = 30;
constexpr auto kRefresh = std::chrono::milliseconds(100);

// An empty text still gives one empty line, and a trailing '\n' adds one, so a panel is at least
// one line high.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(text.substr(from, at - from));
    lines.push_back(text.substr(from));
    return lines;
}

// Holds the latest kAveragedFrames values, half a second at 60 frames per second, by dropping the
// oldest.
void remember(std::deque<double>& list, double value) {
    list.push_back(value);
    if (list.size() > kAveragedFrames) list.pop_front();
}

double average(const std::deque<double>& list) {
    return list.empty() ? 0.0 : std::accumulate(list.begin(), list.end(), 0.0) / list.size();
}

}  // namespace

PlayerOverlay::~PlayerOverlay() {
    // A panel that was never drawn has no texture, so an unused overlay makes no GL call here.
    for (Panel* panel : {&figures_, &banner_})
        if (panel->texture) gl.DeleteTextures(1, &panel->texture);
}

std::vector<std::string> PlayerOverlay::figureLines(double t, bool paused, const std::string& clips,
                                                    double framesPerSecond, double frameMs) {
    char line[96];
    std::vector<std::string> lines;
    std::snprintf(line, sizeof line, "%.3f s%s", t, paused ? "  paused" : "");
    lines.emplace_back(line);
    // Added whole, not through the 96-byte buffer, which would cut a long list of clips.
    lines.push_back(clips);
    std::snprintf(line, sizeof line, "%.1f fps  frame %.1f ms", framesPerSecond, frameMs);
    lines.emplace_back(line);
    return lines;
}

void PlayerOverlay::frameStarted() {
    const Clock::time_point now = Clock::now();
    // A zero time point means no frame has started yet, so the first frame yields no interval.
    if (frameStart_ != Clock::time_point{})
        remember(intervals_, std::chrono::duration<double>(now - frameStart_).count());
    frameStart_ = now;
}

void PlayerOverlay::draw(MainWindow& window, const Graph& graph, float t, bool showFigures,
                         bool paused) {
    // Taken before the early return, so the average is already filled when the figures are
    // switched on. The overlay's own drawing is not counted.
    if (frameStart_ != Clock::time_point{})
        remember(drawing_, std::chrono::duration<double>(Clock::now() - frameStart_).count());
    if (!showFigures && banner_.text.empty()) return;

    GlStateGuard state;
    state.attributes(kAllAttribBits);
    state.program();
    gl.UseProgram(0);
    gl.Viewport(0, 0, window.width(), window.height());
    for (GLenum cap : {GL_DEPTH_TEST, GL_CULL_FACE, GL_LIGHTING, GL_FOG, GL_ALPHA_TEST})
        gl.Disable(cap);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.Enable(GL_TEXTURE_2D);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    state.matrixStacks();
    gl.MatrixMode(GL_PROJECTION);
    // gluOrtho2D multiplies the current matrix instead of replacing it, so the projection has to
    // be the identity here.
    gluOrtho2D(0.0, window.width(), window.height(), 0.0);  // pixels, y down
    gl.MatrixMode(GL_MODELVIEW);

    if (showFigures) {
        // An average interval of 0.02 s shows as 50.0 fps; with no interval yet the rate shows as
        // 0.0.
        const double interval = average(intervals_);
        std::string text;
        for (const std::string& line :
             figureLines(t, paused, describeClipsOnScreen(graph, t),
                         interval > 0 ? 1.0 / interval : 0.0, average(drawing_) * 1000.0))
            text += (text.empty() ? "" : "\n") + line;
        figures_.text = text;
        // When paused the panel skips the refresh delay, so a changed time shows at once. A
        // 400-pixel window gives a width of 392.
        drawPanel(figures_, kMargin, kMargin, std::min(window.width() - 2 * kMargin, 560),
                  0xB0000000u, paused);
    }
    if (!banner_.text.empty())
        drawPanel(banner_, 0, window.height() - kLineHeight - kMargin, window.width(), 0xE0201080u,
                  true);

    gl.BindTexture(GL_TEXTURE_2D, 0);
}

void PlayerOverlay::drawPanel(Panel& panel, int32_t x, int32_t y, int32_t width,
                              uint32_t background, bool now) {
    // Clamped before the comparison below: a raw width outside the range would never equal the
    // stored one, and the text would be rasterised every frame.
    width = std::clamp(width, 1, 4096);
    const Clock::time_point time = Clock::now();
    const bool stale = panel.text != panel.drawn || panel.width != width;
    // A change held back here stays stale, so a later frame picks it up once kRefresh has passed.
    if (!panel.texture || (stale && (now || time - panel.rasterised >= kRefresh))) {
        const std::vector<std::string> lines = splitLines(panel.text);
        // Three lines give 3 * 16 + 2 * 4 = 56 pixels.
        const int32_t height = static_cast<int32_t>(lines.size()) * kLineHeight + 2 * kMargin;
        PixelBuffer pixels(width, height);
        pixels.fill(Color::fromWord(background));
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::u32string text = bitmap::decodeWindows1252(lines[i]);
            bitmap::drawText(
                pixels, {"DejaVu Sans Mono", text, kEmPoints, 0, 2, static_cast<float>(kMargin),
                         static_cast<float>(kMargin + kLineHeight * int32_t(i)),
                         Color{255, 255, 255, 255}});
        }
        if (!panel.texture) gl.GenTextures(1, &panel.texture);
        gl.BindTexture(GL_TEXTURE_2D, panel.texture);
        // The default minifying filter needs mipmaps, and without them the texture would be
        // incomplete.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      pixels.data());
        panel.drawn = panel.text;
        panel.width = width;
        panel.height = height;
        panel.rasterised = time;
    }
    gl.BindTexture(GL_TEXTURE_2D, panel.texture);
    const auto x0 = static_cast<float>(x), y0 = static_cast<float>(y);
    // The size is the texture's own, not the requested one, so an old texture awaiting its refresh
    // is not stretched.
    const auto x1 = static_cast<float>(x + panel.width), y1 = static_cast<float>(y + panel.height);
    // Row 0 of the pixels is the texture's first row, drawn at the top.
    gl.Begin(GL_QUADS);
    gl.TexCoord2f(0, 0);
    gl.Vertex2f(x0, y0);
    gl.TexCoord2f(1, 0);
    gl.Vertex2f(x1, y0);
    gl.TexCoord2f(1, 1);
    gl.Vertex2f(x1, y1);
    gl.TexCoord2f(0, 1);
    gl.Vertex2f(x0, y1);
    gl.End();
}

}  // namespace qf
