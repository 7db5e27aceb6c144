/*
 * Runs the editor's window around a show in play: each frame takes events, changes on disk and
 * remote messages, moves the playhead, draws the show into a texture and draws the panels around
 * it. Edits asked for by the panels are queued and carried out once drawing is over. Each becomes
 * a change of the source document, which is then carried into the playing graph live when it can
 * be, or by loading a new graph beside the old one. Previews go straight into the graph and are
 * replaced by the source's values later. The document, the graph and the remote control must
 * therefore be kept in step, and the order of steps here does that.
 */
#include "editor.h"

// [SECTION] Index
// - The editor: opening the show, the frame, closing
// - Events and keys
// - Carrying changes into the show: live, or by a reload
// - The remote control
// - The panels' windows and the toolbar
// - Frame costs

#include <SDL.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

#include "core/graph_loader.h"
#include "editor_panels.h"
#include "imgui_impl_sdl.h"
#include "imgui_renderer.h"
#include "platform/gl_api.h"
#include "platform/gl_context.h"
#include "platform/screen_framebuffer.h"
#include "playback/audio_feed.h"
#include "playback/audio_output.h"
#include "playback/frame_loop.h"
#include "playback/frame_pacer.h"
#include "playback/player_transport.h"
#include "show_check.h"
#include "show_view.h"
#include "waveform.h"

namespace qf::editor {

namespace {

using Clock = std::chrono::steady_clock;
using namespace qf::authoring;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What each frame cost, for --stats: medians and 95th percentiles at the end.
class FrameCosts {
public:
    void add(const FrameCost& s) { samples_.push_back(s); }
    std::string summary() const;

private:
    std::vector<FrameCost> samples_;
};

std::string FrameCosts::summary() const {
    // Collects one cost over the frames, sorts it and picks by index. With 40 samples the median
    // is v[20], the upper of the two middle ones, and the 95th percentile is v[38]. drawnOnly
    // leaves out frames with a negative showMs, which did not draw the show and would distort its
    // figures.
    auto stats = [&](double FrameCost::*member, bool drawnOnly) {
        std::vector<double> v;
        for (const FrameCost& s : samples_)
            if (!drawnOnly || s.showMs >= 0) v.push_back(s.*member);
        // Without samples there is nothing to index below, as in a run whose frames drew no show.
        if (v.empty()) return std::string("-");
        std::sort(v.begin(), v.end());
        char text[64];
        std::snprintf(text, sizeof text, "median %.2f ms, 95th %.2f ms", v[v.size() / 2],
                      v[std::min(v.size() - 1, v.size() * 95 / 100)]);
        return std::string(text);
    };
    std::string out = "frames: " + std::to_string(samples_.size()) + "\n";
    out += "  editor panels, CPU: " + stats(&FrameCost::panelsCpuMs, false) + "\n";
    out += "  editor panels, GL:  " + stats(&FrameCost::panelsGlMs, false) + "\n";
    out += "    of which pictures: " + stats(&FrameCost::picturesMs, false) + "\n";
    out += "  show frames:        " + stats(&FrameCost::showMs, true) + "\n";
    out += "  whole frame:        " + stats(&FrameCost::workMs, false) + "\n";
    return out;
}

void say(const EditorOptions& options, const std::string& line) {
    if (options.report)
        options.report(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

// The editor's transport as a remote control moves it: seeks as the ruler seeks.
class RemoteTransportOf : public remote::RemoteTransport {
public:
    // Seeks go through the editor, so they are clamped to the show and move its position_ at once;
    // pausing goes straight to the transport. It only refers to both, and takeRemote makes one for
    // the length of a call.
    RemoteTransportOf(EditorControl& editor, Transport& transport)
        : editor_(editor), transport_(transport) {}
    double position() const override { return transport_.position(); }
    double end() const override { return transport_.end(); }
    void seek(double seconds) override { editor_.seek(seconds); }
    void setPaused(bool paused) override { transport_.setPaused(paused); }

private:
    EditorControl& editor_;
    Transport& transport_;
};

// ImGui for the session's window: a context of its own with the SDL platform back end and our
// renderer; whatever context was current before is current again afterwards.
class ImGuiWindow {
public:
    // Needs an SDL window with its GL context current on this thread: both are taken from SDL, not
    // passed in.
    ImGuiWindow() : previous_(ImGui::GetCurrentContext()) {
        IMGUI_CHECKVERSION();
        context_ = ImGui::CreateContext();
        ImGui::SetCurrentContext(context_);
        ImGuiIO& io = ImGui::GetIO();
        // With no file names ImGui keeps its window layout and log off the disk.
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        ImGui::StyleColorsDark();
        // Plain, opaque shapes: on a software rasteriser what is blended or smoothed costs
        // several times what is not (imgui_renderer.h).
        ImGuiStyle& style = ImGui::GetStyle();
        style.WindowRounding = 0;
        style.AntiAliasedLines = false;
        style.AntiAliasedLinesUseTex = false;
        style.AntiAliasedFill = false;
        style.Colors[ImGuiCol_WindowBg].w = 1;
        style.Colors[ImGuiCol_PopupBg].w = 1;
        window_ = SDL_GL_GetCurrentWindow();
        if (!window_ || !ImGui_ImplSDL2_InitForOpenGL(window_, SDL_GL_GetCurrentContext())) {
            // A constructor that throws gets no destructor call, so the new context is undone here
            // and the previous one made current again.
            ImGui::DestroyContext(context_);
            ImGui::SetCurrentContext(previous_);
            throw std::runtime_error("cannot attach the editor's controls to the window");
        }
        // A software rasteriser's swap keeps the back buffer: only damage is drawn there.
        renderer_ = std::make_unique<ImGuiRenderer>(softwareRenderer());
    }
    ~ImGuiWindow() {
        // The back end's shutdown works on the current ImGui context, so the context goes only
        // after the renderer and the back end.
        renderer_.reset();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext(context_);
        ImGui::SetCurrentContext(previous_);
    }
    ImGuiWindow(const ImGuiWindow&) = delete;
    ImGuiWindow& operator=(const ImGuiWindow&) = delete;

    SDL_Window* window() const { return window_; }
    ImGuiRenderer& renderer() { return *renderer_; }

private:
    ImGuiContext* previous_;
    ImGuiContext* context_ = nullptr;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<ImGuiRenderer> renderer_;
};

}  // namespace

// [SECTION] The editor

class Editor final : public EditorControl, public EditorProbe {
public:
    explicit Editor(const EditorOptions& options) : options_(options) {}
    ~Editor() override;

    int run();

    // EditorControl
    void seek(double seconds) override;
    void setLoop(double from, double to) override;
    void select(int32_t item) override;
    void setValues(const std::vector<Assignment>& assignments, const std::string& label) override;
    void apply(EditCommand command) override;
    void previewParameter(int32_t item, size_t field, const ParameterValueRecord& value) override;
    void previewClip(const LiveClipChange& change) override;
    void endPreview() override;
    void note(const std::string& message) override;
    const ParameterValueRecord* heldValue(int32_t item, size_t field) const override;
    std::vector<Assignment> unkeptValues(int32_t item, size_t field) const override;

    // EditorProbe
    const EditorDocument& document() const override { return *document_; }
    std::optional<Landmarks::Box> landmark(const std::string& name) const override {
        return landmarks_.find(name);
    }
    int32_t selected() const override { return selected_; }
    double position() const override { return position_; }
    const std::string& status() const override { return status_; }
    const std::string& banner() const override { return banner_; }
    std::vector<uint8_t> showPixels(int32_t& width, int32_t& height) const override;
    std::vector<uint8_t> windowPixels(int32_t& width, int32_t& height) const override;
    uint16_t oscPort() const override { return osc_ ? osc_->port() : 0; }
    int64_t showFrames() const override { return showFrames_; }
    const FrameCost& lastFrameCost() const override { return lastCost_; }
    // Only clears the flag: the frame under way is finished first.
    void quit() override { running_ = false; }
    void redrawWhole() override { imgui_->renderer().redrawAll(); }

private:
    void open();
    void frame(int64_t number);
    void drawShow(FrameCost& costs);
    bool drawPanels(FrameCost& costs);
    void buildPanels(int32_t width, int32_t height);
    void carryOutRequests();

    void pollEvents();
    void keyDown(const SDL_KeyboardEvent& key);
    void mouseButton(const SDL_MouseButtonEvent& button);
    void mouseToImGui();
    void movePlayhead();

    void carryOut(const std::vector<Assignment>& assignments, const std::string& label);
    void carryOut(EditCommand command);
    void changed(const SourceChange& change);
    void reload(const std::string& why);
    void afterDocumentChange();
    const ParameterValueRecord* fileValue(int32_t item, size_t field) const;

    void startRemote();
    void attachRemote();
    void takeRemote();
    void remoteTook(const LivePlan& plan);
    void undo();
    void redo();

    EditorOptions options_;
    std::unique_ptr<EditorDocument> document_;
    std::optional<ShowSession> session_;
    std::unique_ptr<ImGuiWindow> imgui_;
    std::unique_ptr<ShowView> view_;
    // The show in play, with the stream bytes it was loaded from (a graph may point into
    // them); declared after the session so that they go before its context.
    std::vector<uint8_t> graphStream_;
    std::unique_ptr<Graph> graph_;
    std::unique_ptr<AudioFeed> feed_;
    std::unique_ptr<PlaybackClock> clock_;
    std::unique_ptr<Transport> transport_;
    std::unique_ptr<Waveform> waveform_;
    std::unique_ptr<EditorPanels> panels_;
    std::unique_ptr<FramePacer> pacer_;
    // Holds values in the graph: it goes before it.
    std::unique_ptr<remote::OscRemote> osc_;

    bool running_ = true;
    bool graphInStep_ = true;  // the graph shows the document's stream (a reload can fail)
    bool showDirty_ = true;    // the show must be drawn anew though the time stands
    // Starts at -1, which no position from zero on truncates to.
    int64_t drawnMs_ = -1;
    int64_t showFrames_ = 0;
    double position_ = 0;
    float time_ = 0;
    double end_ = 0;  // seconds: the show's own end, or the music's when that is shorter
    // A loop counts only while loopTo_ is greater than loopFrom_; 0 and 0 mean none.
    double loopFrom_ = 0, loopTo_ = 0;
    TimeRange view_range_{0, 30};
    // The node's number counted from 1, as nodes[item - 1] is read; 0 means nothing is selected.
    int32_t selected_ = 0;
    // The first goes up with every document change taken in, the second only when a reload put a
    // new graph in play. carryOut compares the second to learn whether a change led to a reload.
    uint64_t documentRevision_ = 0, graphRevision_ = 0;
    std::string status_, banner_;
    Landmarks landmarks_;
    // -FLT_MAX is ImGui's own mark for no mouse, so nothing is hovered before the first motion.
    ImVec2 mouse_{-FLT_MAX, -FLT_MAX};
    // held_ follows the button between its events; pressed_ remembers a press until the next frame
    // has seen it. Both are indexed in ImGui's order.
    bool held_[3] = {}, pressed_[3] = {};
    // What previews put into the show, by (item, field), until the source takes them.
    std::map<std::pair<int32_t, size_t>, ParameterValueRecord> previews_;
    std::optional<LiveClipChange> clipPreview_;
    std::vector<std::function<void()>> deferred_;  // changes asked for while panels draw
    // What the last panel drawing returned, kept until carryOutRequests takes and clears it.
    PanelRequest request_;
    Clock::time_point lastPoll_ = Clock::now();
    FrameCosts costs_;
    FrameCost lastCost_;
};

// Also runs after an open() that threw halfway; resetting what was not yet made does nothing.
Editor::~Editor() {
    // Drawing state before the context it lives in, the graph before its drawing context.
    osc_.reset();
    panels_.reset();
    view_.reset();
    pacer_.reset();
    imgui_.reset();
    transport_.reset();
    clock_.reset();
    feed_.reset();
    graph_.reset();
    session_.reset();
}

int runEditor(const EditorOptions& options) {
    Editor editor(options);
    return editor.run();
}

// Returns 1 when the editor cannot be opened, after reporting why, and 0 once it was quit.
// running_ is looked at between frames only.
int Editor::run() {
    try {
        open();
    } catch (const std::exception& e) {
        say(options_, e.what());
        return 1;
    }
    for (int64_t n = 0; running_; ++n) frame(n);
    if (options_.stats) std::printf("%s", costs_.summary().c_str());
    std::fflush(stdout);
    return 0;
}

// The steps build on each other: the document gives the stream, the session opens the window and
// its GL context, ImGui and the view need that context, and the transport needs the clock and the
// show's end.
void Editor::open() {
    document_ = std::make_unique<EditorDocument>(options_.source);
    graphStream_ = document_->stream();
    // A port that cannot be had stops the editor before its window opens.
    if (options_.osc) startRemote();
    SessionOptions session = options_.session;
    session.stream = graphStream_;
    session.streamLabel = options_.source.string();
    session.surface = SessionOptions::Surface::Window;
    session.windowWidth = options_.windowWidth;
    session.windowHeight = options_.windowHeight;
    session.settings.fullScreen = false;
    // An edit may make the show longer than it was.
    session.keepWholeMusic = true;
    session_.emplace(session);
    session_->open();
    // The editor takes the graph over from the session, so that a reload can put another in its
    // place while the window and the drawing context stay.
    graph_ = session_->releaseGraph();
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_SetWindowTitle(window, ("Quillfen editor: " + options_.source.string()).c_str());
    SDL_SetWindowResizable(window, SDL_TRUE);
    imgui_ = std::make_unique<ImGuiWindow>();
    imgui_->renderer().measurePictures(options_.stats);
    view_ = std::make_unique<ShowView>(session_->settings().width, session_->settings().height);
    panels_ = std::make_unique<EditorPanels>();
    panels_->onTextureChanged(
        [this](GLuint texture) { imgui_->renderer().textureChanged(texture); });
    pacer_ = std::make_unique<FramePacer>(session_->window().refreshHz());
    MusicStream* music = session_->music();
    end_ = endOfShow(graph_->lengthSeconds(), music);
    if (music) {
        std::string clockNote;
        clock_ = openPlaybackClock(*music, options_.audio, &clockNote);
        if (!clockNote.empty()) note(clockNote);
        feed_ = std::make_unique<AudioFeed>(*music, graph_->audioTarget);
        waveform_ = std::make_unique<Waveform>(*music);
    } else {
        // Without music there is no audio to follow, so time comes from a plain clock that may run
        // as far as a show can last, even if an edit makes this one longer.
        clock_ = std::make_unique<MonotonicClock>(kMaxShowSeconds);
    }
    transport_ = std::make_unique<Transport>(*clock_, end_);
    prepareFrameState();
    // The editor opens standing still at the wanted time, which is held within the show.
    clock_->startAt(std::min(options_.startSeconds, end_));
    clock_->setPaused(true);
    if (!options_.select.empty()) {
        selected_ = document_->itemNamed(options_.select);
        if (!selected_) note("--select " + options_.select + ": no node has that name");
    }
    // At most the first 40 seconds are seen at first. A start beyond that gets a range around it:
    // in a show of 180 s, starting at 90 gives 70 to 110, while starting at 30 leaves 0 to 40.
    view_range_ = {0, std::min(end_, 40.0)};
    if (options_.startSeconds > view_range_.to)
        view_range_ = {options_.startSeconds - 20, options_.startSeconds + 20};
    // Hands the document to the panels, which must have it before their first frame.
    afterDocumentChange();
    // Landmarks serve the probe that the eachFrame hook is given, so without a hook they stay off.
    landmarks_.enabled = static_cast<bool>(options_.eachFrame);
    attachRemote();
    if (options_.report) options_.report("editing " + options_.source.string());
    status_ = "every edit is written to " + options_.source.filename().string() + " at once";
}

// The order matters. Changes from disk and from the remote come before the show is drawn, so this
// frame has them; the show comes before the panels, which display its texture; the panels' own
// requests follow their drawing and reach the show in the next frame.
void Editor::frame(int64_t number) {
    const auto start = Clock::now();
    FrameCost costs;
    pollEvents();
    // The disk is looked at about four times a second at most, not in each frame.
    if (Clock::now() - lastPoll_ > std::chrono::milliseconds(250)) {
        lastPoll_ = Clock::now();
        changed(document_->pollDisk());
    }
    if (osc_) takeRemote();
    movePlayhead();
    drawShow(costs);
    const bool drawn = drawPanels(costs);
    // What the panels asked for while they drew, now that they are done with the document.
    carryOutRequests();
    double hookMs = 0;
    // The hook runs before the window is presented, so windowPixels can still read what was just
    // drawn. Its own time is taken off the frame's cost below.
    if (options_.eachFrame) {
        const auto hookStart = Clock::now();
        options_.eachFrame(number, *this);
        hookMs = msSince(hookStart);
    }
    // A frame that changed nothing is not shown again.
    if (drawn) session_->window().present();
    costs.workMs = msSince(start) - hookMs;
    pacer_->framePresented();
    if (quitRequested()) running_ = false;
    lastCost_ = costs;
    if (options_.stats) costs_.add(costs);
}

// Builds the panels (timed as their CPU cost) and draws what changed of them (timed as their GL
// cost, between two glFinish calls when measuring). Returns whether anything was drawn.
bool Editor::drawPanels(FrameCost& costs) {
    int32_t width = 0, height = 0;
    SDL_GL_GetDrawableSize(imgui_->window(), &width, &height);
    const auto panelsStart = Clock::now();
    // Landmarks hold for one drawing of the panels, which record them anew.
    landmarks_.clear();
    if (waveform_) waveform_->update();
    ImGui_ImplSDL2_NewFrame();
    // Must stand between the two NewFrame calls: the back end's writes its own idea of the mouse
    // into the io, and ImGui's reads what is there.
    mouseToImGui();
    ImGui::NewFrame();
    buildPanels(width, height);
    ImGui::Render();
    costs.panelsCpuMs = msSince(panelsStart);

    if (options_.stats) gl.Finish();  // the show's drawing done: what follows is the panels'
    const auto glStart = Clock::now();
    bindScreen();
    // No clear: the panels cover the window.
    gl.Viewport(0, 0, width, height);
    const bool drawn = imgui_->renderer().render(*ImGui::GetDrawData(), width, height);
    if (options_.stats) gl.Finish();
    costs.panelsGlMs = msSince(glStart);
    costs.picturesMs = imgui_->renderer().pictureMs();
    return drawn;
}

// Draws only when the position falls in another millisecond or something marked the show dirty:
// 1.2341 s and 1.2348 s share one drawing. The early return leaves showMs untouched, by which the
// summary tells such frames apart.
void Editor::drawShow(FrameCost& costs) {
    const int64_t ms = truncateToMs(position_);
    if (!showDirty_ && ms == drawnMs_) return;
    const auto start = Clock::now();
    // An error ends up in the banner and the editor goes on. The frame still counts as drawn
    // below, so a failing moment is not tried again until the time moves or something changes.
    try {
        panels_->beforeShowFrame(*graph_, selected_);
        time_ = view_->draw(*graph_, feed_.get(), position_);
        panels_->afterShowFrame(*graph_, selected_);
    } catch (const StreamError& e) {
        banner_ = std::string("the show stopped drawing: ") + e.what();
    } catch (const MusicError& e) {
        banner_ = e.what();
    }
    // GL may only have queued the work; waiting for it makes the measured time include the drawing
    // itself.
    if (options_.stats) gl.Finish();
    costs.showMs = msSince(start);
    // The texture's name stays the same while its content is new, so the renderer has to be told
    // or it would take the picture for unchanged.
    imgui_->renderer().textureChanged(view_->texture());
    drawnMs_ = ms;
    showDirty_ = false;
    ++showFrames_;
}

// Gives RGBA with four bytes a pixel, top row first, in the show's size rather than the window's.
std::vector<uint8_t> Editor::showPixels(int32_t& width, int32_t& height) const {
    width = view_->width();
    height = view_->height();
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    view_->readPixels(rgba.data());
    // Bottom row first in GL: turned over.
    const size_t row = static_cast<size_t>(width) * 4;
    // Rows are swapped from the outside in. With a height of 5, rows 0 and 4 and rows 1 and 3
    // change places and the middle row stays.
    for (int32_t y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + y * row, rgba.begin() + (y + 1) * row,
                         rgba.begin() + (height - 1 - y) * row);
    return rgba;
}

std::vector<uint8_t> Editor::windowPixels(int32_t& width, int32_t& height) const {
    // The size in pixels, which on a high-density display is larger than the window's size in
    // SDL's units.
    SDL_GL_GetDrawableSize(imgui_->window(), &width, &height);
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    bindScreen();
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int32_t y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + y * row, rgba.begin() + (y + 1) * row,
                         rgba.begin() + (height - 1 - y) * row);
    return rgba;
}

// [SECTION] Events and keys

void Editor::pollEvents() {
    const uint32_t windowId = SDL_GetWindowID(imgui_->window());
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // ImGui sees each event first, including those the editor acts on itself, so its text
        // fields get their keys.
        ImGui_ImplSDL2_ProcessEvent(&event);
        switch (event.type) {
            case SDL_QUIT:
                running_ = false;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE &&
                    event.window.windowID == windowId)
                    running_ = false;
                if (event.window.event == SDL_WINDOWEVENT_LEAVE)
                    mouse_ = ImVec2(-FLT_MAX, -FLT_MAX);
                break;
            case SDL_KEYDOWN:
                keyDown(event.key);
                break;
            case SDL_MOUSEMOTION:
                mouse_ =
                    ImVec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                mouseButton(event.button);
                break;
            default:
                break;
        }
    }
}

// Turns SDL's button into ImGui's index: left 0, right 1, middle 2. Other buttons are dropped, as
// the arrays have three places.
void Editor::mouseButton(const SDL_MouseButtonEvent& button) {
    const int index = button.button == SDL_BUTTON_LEFT     ? 0
                      : button.button == SDL_BUTTON_RIGHT  ? 1
                      : button.button == SDL_BUTTON_MIDDLE ? 2
                                                           : -1;
    if (index < 0) return;
    mouse_ = ImVec2(static_cast<float>(button.x), static_cast<float>(button.y));
    held_[index] = button.state == SDL_PRESSED;
    if (held_[index]) pressed_[index] = true;
}

// The mouse as the window's events left it, in place of the back end's look at the pointer:
// what the events say is what the user did (and what a test's events do).
void Editor::mouseToImGui() {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = mouse_;
    for (int i = 0; i < 3; ++i) {
        // A press let go within the frame still counts as down for it, or the click is lost.
        io.MouseDown[i] = held_[i] || pressed_[i];
        pressed_[i] = false;
    }
}

// The first branch that fits wins. Since the last one asks for no Ctrl, a Ctrl combination other
// than undo and redo does nothing and does not reach the transport as a plain key.
void Editor::keyDown(const SDL_KeyboardEvent& key) {
    // Keys typed into a text field are the field's.
    if (ImGui::GetCurrentContext() && ImGui::GetIO().WantTextInput) return;
    const SDL_Keycode code = key.keysym.sym;
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    if (code == SDLK_ESCAPE) {
        running_ = false;
    } else if (ctrl && code == SDLK_z) {
        shift ? redo() : undo();
    } else if (ctrl && code == SDLK_y) {
        redo();
    } else if (!ctrl && code == SDLK_l) {
        // The same key takes a loop away when there is one; without one it can only explain how to
        // mark it.
        if (loopTo_ > loopFrom_)
            setLoop(0, 0);
        else
            note("drag over the ruler with Shift held to mark a loop");
    } else if (!ctrl) {
        transport_->press({code, shift, key.repeat != 0});
    }
}

// Reads the clock once a frame and keeps the playhead inside the loop and the show. The position
// is read again after each seek, so position_ holds what the clock really took.
void Editor::movePlayhead() {
    double position = clock_->positionSeconds();
    const bool paused = clock_->paused();
    // The loop includes its start but not its end, and binds only while playing. With a loop from
    // 10 to 12, both 12.0 and 9.9 go to 10; when paused the playhead may stand anywhere.
    if (!paused && loopTo_ > loopFrom_ && (position >= loopTo_ || position < loopFrom_)) {
        clock_->seek(loopFrom_);
        position = clock_->positionSeconds();
    }
    // The clock may also stop by itself before end_ is reached. Either way the show ends paused,
    // exactly at end_.
    if (!paused && (position >= end_ || !clock_->isPlaying())) {
        clock_->setPaused(true);
        clock_->seek(end_);
        position = clock_->positionSeconds();
    }
    position_ = position;
}

// position_ is set at once, so whoever asks later in the same frame gets the new time. During a
// playing loop, a seek outside it lasts only until movePlayhead brings it back.
void Editor::seek(double seconds) {
    clock_->seek(std::clamp(seconds, 0.0, end_));
    position_ = clock_->positionSeconds();
}

void Editor::setLoop(double from, double to) {
    loopFrom_ = from;
    loopTo_ = to;
}

void Editor::select(int32_t item) {
    if (item == selected_) return;
    selected_ = item;
    showDirty_ = true;  // previews capture what the frame makes
}

void Editor::note(const std::string& message) {
    status_ = message;
    if (options_.report) options_.report(message);
}

// [SECTION] Carrying changes into the show

// Panels ask while they draw from the document: a change waits until they are done.
void Editor::setValues(const std::vector<Assignment>& assignments, const std::string& label) {
    // The assignments and the label are copied into the closure, as the panel's own may be gone
    // when it runs.
    deferred_.push_back([this, assignments, label] { carryOut(assignments, label); });
}

void Editor::apply(EditCommand command) {
    deferred_.push_back([this, command] { carryOut(command); });
}

// Lets the source turn the assignments into a text edit. If it refuses, the reason is shown and
// the preview taken back, so the show does not keep a value the source lacks.
void Editor::carryOut(const std::vector<Assignment>& assignments, const std::string& label) {
    try {
        EditCommand command = document_->source().set(assignments);
        command.label = label;
        carryOut(std::move(command));
    } catch (const std::exception& e) {
        note(e.what());
        endPreview();
    }
}

void Editor::carryOut(EditCommand command) {
    // Kept aside because the command is moved away below.
    const std::string label = command.label;
    // A value set to what the source already says: nothing to write or undo.
    if (document_->source().textAfter(command) == document_->text()) {
        endPreview();
        return;
    }
    const SourceChange change = document_->apply(std::move(command));
    if (!change.error.empty()) {
        note(change.error);
        endPreview();
        return;
    }
    // Should the revision rise during changed(), a reload took place and its message stays;
    // otherwise the edit's label becomes the status.
    const uint64_t loads = graphRevision_;
    changed(change);
    // A reload says so itself.
    if (graphRevision_ == loads) status_ = label;
}

void Editor::undo() {
    if (!document_->canUndo()) return;
    // Read before undoing, since afterwards nextUndo would name another edit or none.
    const std::string label = document_->source().nextUndo().label;
    changed(document_->undo());
    note("undid " + label);
}

void Editor::redo() {
    if (!document_->canRedo()) return;
    const std::string label = document_->source().nextRedo().label;
    changed(document_->redo());
    note("redid " + label);
}

// Takes in a document change from whatever side it comes: an edit, undo and redo, or the file on
// disk. An error only sets the banner and leaves the show as it is.
void Editor::changed(const SourceChange& change) {
    if (!change.error.empty()) {
        banner_ = change.error;
        return;
    }
    if (!change.changed) return;
    banner_.clear();
    // Forgotten, not put back: the source's new values take their place.
    previews_.clear();
    clipPreview_.reset();
    // An empty reason means the change went in live. A graph left behind by a failed reload needs
    // a new load whatever the plan says, because a plan describes only the step from the last
    // document. Otherwise the plan may ask for a reload itself, or applyLivePlan may return a
    // reason why it could not be done live.
    const std::string why = !graphInStep_ ? "the show was not in step with the source"
                            : change.plan.reload.empty() ? applyLivePlan(*graph_, change.plan)
                                                         : change.plan.reload;
    if (!why.empty())
        reload(why);
    else
        remoteTook(change.plan);
    // Comes after the graph is settled, so that a reload has already attached the remote to the
    // new one.
    if (osc_) osc_->control().sourceChanged(document_->text());
    afterDocumentChange();
    showDirty_ = true;
}

// The new stream loads into a graph of its own; the one in play stays until it is replaced.
void Editor::reload(const std::string& why) {
    try {
        std::vector<uint8_t> bytes = document_->stream();
        GraphLoader loader(bytes, session_->settings());
        // The new graph shares the session's drawing context and must have it before load() runs.
        loader.graph().context.attachDrawing(&session_->drawing());
        loader.load();
        std::unique_ptr<Graph> fresh = loader.release();
        std::unique_ptr<AudioFeed> freshFeed;
        if (MusicStream* music = session_->music())
            freshFeed = std::make_unique<AudioFeed>(*music, fresh->audioTarget);
        // From here the new show replaces the old; loading and making the feed, which can throw,
        // are behind. The old feed goes before the graph it was made for.
        feed_ = std::move(freshFeed);
        graph_ = std::move(fresh);
        // Moving the vector hands over its buffer without copying, so what the new graph points to
        // in it stays valid. The old bytes go only now, after the graph that used them.
        graphStream_ = std::move(bytes);
        graphInStep_ = true;
        ++graphRevision_;
        attachRemote();
        note("reloaded the show: " + why);
    } catch (const StreamError& e) {
        // The old graph plays on but no longer matches the document: previews are refused, and the
        // next change tries a full load again.
        graphInStep_ = false;
        banner_ = "cannot load the show: " + std::string(e.what());
    }
}

// Needed after each accepted change, since the length may differ and nodes may be gone. A
// selection beyond the last node is dropped.
void Editor::afterDocumentChange() {
    ++documentRevision_;
    MusicStream* music = session_->music();
    end_ = endOfShow(graph_->lengthSeconds(), music);
    if (transport_) transport_->setEnd(end_);
    panels_->documentChanged(*document_, music ? music->lengthSeconds() : 0);
    if (selected_ && selected_ > static_cast<int32_t>(document_->model().main.nodes.size()))
        selected_ = 0;
}

void Editor::previewParameter(int32_t item, size_t field, const ParameterValueRecord& value) {
    if (!graphInStep_) return;
    const ParameterValueRecord* held = heldValue(item, field);
    if (!held) return;
    // held may point into previews_, so its entry is overwritten only after the graph has gone
    // from the old value to the new.
    const std::string why = applyParameter(*graph_, item, field, *held, value);
    if (!why.empty()) {
        note(why);
        return;
    }
    previews_[{item, field}] = value;
    if (osc_) osc_->control().heldElsewhere(item, field, value);
    showDirty_ = true;
}

void Editor::previewClip(const LiveClipChange& change) {
    if (!graphInStep_) return;
    retimeClip(*graph_, change);
    if (osc_) osc_->control().retimedElsewhere(change);
    clipPreview_ = change;
    showDirty_ = true;
}

// Puts the document's values back, going from each previewed value to the one in the source, and
// tells the remote. The keys still fit the document because changed() clears previews whenever it
// changes.
void Editor::endPreview() {
    for (const auto& [key, value] : previews_) {
        const auto* field = std::get_if<StreamParameter>(
            &document_->model().main.node(key.first).fields.at(key.second).value);
        if (!field) continue;
        applyParameter(*graph_, key.first, key.second, value, *field);
        if (osc_) osc_->control().heldElsewhere(key.first, key.second, *field);
    }
    previews_.clear();
    if (clipPreview_) {
        // The same clip is retimed again, this time to the record the document holds for it.
        LiveClipChange back = *clipPreview_;
        back.after = document_->model().tracks.at(back.track).at(back.clip);
        retimeClip(*graph_, back);
        if (osc_) osc_->control().retimedElsewhere(back);
        clipPreview_.reset();
    }
    showDirty_ = true;
}

// The value the graph has now: a preview first, then what the remote set, then the source's. osc_
// can be used in the middle case because unkeptValues is empty without it.
const ParameterValueRecord* Editor::heldValue(int32_t item, size_t field) const {
    if (const auto it = previews_.find({item, field}); it != previews_.end()) return &it->second;
    if (!unkeptValues(item, field).empty()) return osc_->control().heldValue(item, field);
    return fileValue(item, field);
}

// Null for a number outside 1 to the node count, for a field past the last and for a field that
// holds no parameter.
const ParameterValueRecord* Editor::fileValue(int32_t item, size_t field) const {
    const auto& nodes = document_->model().main.nodes;
    if (item < 1 || item > static_cast<int32_t>(nodes.size())) return nullptr;
    const auto& fields = nodes[static_cast<size_t>(item - 1)].fields;
    if (field >= fields.size()) return nullptr;
    return std::get_if<StreamParameter>(&fields[field].value);
}

// [SECTION] The remote control

// Its lines go where the editor's notes go; it names the nodes as the source does. The show is
// attached once it is loaded.
void Editor::startRemote() {
    // The names are read from the document when asked for, so they follow its edits. The callbacks
    // use this editor, which destroys osc_ before anything they reach.
    osc_ = std::make_unique<remote::OscRemote>(
        *options_.osc,
        [this](std::span<const uint8_t>) {
            return remote::ShowNaming{
                document_->map().names, document_->text(), document_->file(), {}};
        },
        [this](const std::string& line) { say(options_, line); });
    say(options_,
        "listening for OSC on " + options_.osc->host + ":" + std::to_string(osc_->port()));
}

// At once after a load, before any change is carried into the new graph.
void Editor::attachRemote() {
    if (!osc_) return;
    // A show the remote cannot name is reported and nothing more; editing goes on.
    try {
        osc_->control().attach(*graph_, graphStream_, static_cast<int64_t>(graphRevision_));
    } catch (const std::exception& e) {
        say(options_, std::string("osc: the show cannot be named: ") + e.what());
    }
}

// Messages may change the graph while the time stands still. Comparing the count of changes before
// and after tells whether the show must be drawn again.
void Editor::takeRemote() {
    const uint64_t changes = osc_->control().changes();
    RemoteTransportOf transport(*this, *transport_);
    osc_->betweenFrames({*graph_, graphStream_, static_cast<int64_t>(graphRevision_)}, transport);
    if (osc_->control().changes() != changes) showDirty_ = true;
}

// What the source's change put into the graph live replaces what the remote put there.
void Editor::remoteTook(const LivePlan& plan) {
    if (!osc_) return;
    for (const LiveParameterChange& c : plan.parameters)
        osc_->control().heldElsewhere(c.item, c.field, c.after);
    for (const LiveClipChange& c : plan.clips) osc_->control().retimedElsewhere(c);
}

// What the remote put into the show and the source does not have yet. Empty when both agree, or
// when the graph is out of step and its values cannot be compared with the document's.
std::vector<Assignment> Editor::unkeptValues(int32_t item, size_t field) const {
    if (!osc_ || !graphInStep_) return {};
    const ParameterValueRecord* live = osc_->control().heldValue(item, field);
    const ParameterValueRecord* file = fileValue(item, field);
    if (!live || !file || sameParameter(*live, *file)) return {};
    return osc_->control().liveValuesOf(item, field);
}

// [SECTION] The panels' windows and the toolbar

void Editor::buildPanels(int32_t width, int32_t height) {
    // Both structs are filled by position, so the order here has to follow their declarations.
    EditorFrame frame{*document_, *graph_,           feed_.get(),       *this,
                      landmarks_, selected_,         position_,         time_,
                      end_,       view_range_,       !clock_->paused(), loopFrom_,
                      loopTo_,    documentRevision_, graphRevision_};
    PanelState state{static_cast<float>(width),
                     static_cast<float>(height),
                     view_->texture(),
                     view_->width(),
                     view_->height(),
                     waveform_.get(),
                     status_,
                     banner_,
                     document_->canUndo(),
                     document_->canRedo()};
    request_ = panels_->draw(frame, state);
}

void Editor::carryOutRequests() {
    // Taken out of the member first: a change that asks for another appends to the now empty
    // deferred_, which waits for the next frame and does not disturb this loop.
    std::vector<std::function<void()>> asked;
    asked.swap(deferred_);
    for (const auto& change : asked) change();
    const PanelRequest request = request_;
    request_ = {};
    // Comes after the queued edits, so an undo asked for in the same frame takes back the edit
    // just made.
    if (request.undo) undo();
    if (request.redo) redo();
    // The play button acts as the space key does, through the transport.
    if (request.togglePlay) transport_->press({SDLK_SPACE, false, false});
}

}  // namespace qf::editor
