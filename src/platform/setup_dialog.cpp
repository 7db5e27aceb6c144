#include "platform/setup_dialog.h"

// [SECTION] Index
// - SDL resources, each released by its owner in reverse order of creation
// - Drawing one frame: banner, lists, check boxes, buttons
// - The dialog loop

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "imgui.h"
#include "imgui_impl_sdl.h"
#include "imgui_impl_sdlrenderer.h"

namespace qf {

std::vector<DisplayMode> sdlDisplayModes() {
    std::vector<DisplayMode> modes;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0) break;  // a failed query ends the list
        // Counted as storage: SDL calls 8-bit RGB padded to 4 bytes (XRGB8888, what X servers
        // at depth 24 offer) a 24-bit format, while a "32-bit mode" means exactly that.
        const int bits =
            SDL_ISPIXELFORMAT_FOURCC(mode.format) ? 0 : SDL_BYTESPERPIXEL(mode.format) * 8;
        modes.push_back({mode.w, mode.h, bits});
    }
    return modes;
}

namespace {

// The desktop's mode, with SDL video running.
std::optional<Resolution> sdlDesktopResolution() {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) return std::nullopt;
    return Resolution{mode.w, mode.h};
}

// [SECTION] SDL resources

// About twice the size of the classic 262 x 91 dialog-unit layout; positions below are in
// the same doubled units.
constexpr int kWindowWidth = 524;
constexpr int kWindowHeight = 182;
// Frames are paced to about 60 per second: enough for hover feedback, and the dialog idles
// instead of drawing flat out.
constexpr uint32_t kFrameMs = 16;

[[noreturn]] void failSdl(const char* what) {
    throw SetupDialogError(std::string("set-up dialog: ") + what + ": " + SDL_GetError());
}

// SDL video, stopped again only if it was started here: the main window comes next and may
// have started it itself.
class SdlVideo {
public:
    SdlVideo() {
        if (SDL_WasInit(SDL_INIT_VIDEO)) return;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) failSdl("cannot start SDL video");
        started_ = true;
    }
    ~SdlVideo() {
        if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;

private:
    bool started_ = false;
};

// Sets an SDL hint for one scope; the previous value (or none) comes back.
class ScopedHint {
public:
    ScopedHint(const char* name, const char* value) : name_(name) {
        if (const char* old = SDL_GetHint(name)) previous_ = old;
        SDL_SetHint(name, value);
    }
    ~ScopedHint() { SDL_SetHint(name_, previous_ ? previous_->c_str() : nullptr); }
    ScopedHint(const ScopedHint&) = delete;
    ScopedHint& operator=(const ScopedHint&) = delete;

private:
    const char* name_;
    std::optional<std::string> previous_;
};

class Window {
public:
    Window() {
        window_ = SDL_CreateWindow("Quillfen", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   kWindowWidth, kWindowHeight, SDL_WINDOW_SHOWN);
        if (!window_) failSdl("cannot open a window");
        // Software drawing straight into the window's own frame buffer: a few widgets need
        // no GPU, and the GL driver is then loaded once, for the show's window, instead of
        // also for the dialog (SDL would otherwise back the frame buffer with a GL texture).
        // Where the window has no frame buffer of its own (Wayland), a GPU renderer.
        {
            ScopedHint noTextureFramebuffer(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!renderer_) {
            renderer_ = SDL_CreateRenderer(window_, -1,
                                           SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        }
        if (!renderer_) {
            SDL_DestroyWindow(window_);
            failSdl("cannot create a renderer");
        }
    }
    ~Window() {
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

// An ImGui context of its own with both back ends; whatever context was current before is
// current again afterwards.
class ImGuiSession {
public:
    explicit ImGuiSession(const Window& w) : previous_(ImGui::GetCurrentContext()) {
        IMGUI_CHECKVERSION();
        context_ = ImGui::CreateContext();
        ImGui::SetCurrentContext(context_);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // nothing to remember between runs, so no imgui.ini
        io.LogFilename = nullptr;
        ImGui::StyleColorsDark();
        if (!ImGui_ImplSDL2_InitForSDLRenderer(w.window())) {
            ImGui::DestroyContext(context_);
            ImGui::SetCurrentContext(previous_);
            throw SetupDialogError("set-up dialog: cannot attach ImGui to the window");
        }
        if (!ImGui_ImplSDLRenderer_Init(w.renderer())) {
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext(context_);
            ImGui::SetCurrentContext(previous_);
            throw SetupDialogError("set-up dialog: cannot attach ImGui to the renderer");
        }
    }
    ~ImGuiSession() {
        ImGui_ImplSDLRenderer_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext(context_);
        ImGui::SetCurrentContext(previous_);
    }
    ImGuiSession(const ImGuiSession&) = delete;
    ImGuiSession& operator=(const ImGuiSession&) = delete;

private:
    ImGuiContext* previous_;
    ImGuiContext* context_ = nullptr;
};

// [SECTION] Drawing one frame

// The banner: a dusk gradient with a quill-stroke wave and the name, drawn instead of loaded.
void drawBanner(ImDrawList* draw, ImVec2 origin, float width, float height, double seconds) {
    const ImVec2 end(origin.x + width, origin.y + height);
    draw->AddRectFilledMultiColor(origin, end, IM_COL32(22, 38, 64, 255), IM_COL32(88, 40, 96, 255),
                                  IM_COL32(60, 28, 70, 255), IM_COL32(14, 26, 46, 255));
    constexpr int kPoints = 64;
    ImVec2 wave[kPoints];
    for (int i = 0; i < kPoints; ++i) {
        const float t = static_cast<float>(i) / (kPoints - 1);
        const float phase = t * 9.0f + static_cast<float>(seconds) * 1.5f;
        const float y = 0.5f + 0.3f * std::sin(phase) * (0.4f + 0.6f * t);
        wave[i] = ImVec2(origin.x + t * width, origin.y + y * height);
    }
    draw->AddPolyline(wave, kPoints, IM_COL32(230, 190, 120, 150), 0, 1.5f);
    const char* name = "QUILLFEN";
    const ImVec2 size = ImGui::CalcTextSize(name);
    draw->AddText(ImVec2(end.x - size.x - 12, origin.y + (height - size.y) / 2),
                  IM_COL32(245, 235, 215, 255), name);
}

struct ListLayout {
    const char* title;
    SetupList list;
    float x, width;  // pixels from the window's left edge
};

constexpr float kBannerHeight = 28;
constexpr float kTitleY = 34;
constexpr float kListY = 50;
constexpr float kListHeight = 88;
constexpr ListLayout kLists[] = {
    {"Resolution", SetupList::Resolution, 22, 106},
    {"AspectRatio", SetupList::AspectRatio, 144, 66},
    {"Quality", SetupList::Quality, 226, 76},
    {"Sampling", SetupList::Sampling, 320, 38},
};

void drawList(const ListLayout& layout, SetupChoices& choices, SetupDialogHooks* hooks,
              bool showSelection) {
    // The title centred over its list, as far as it fits.
    const float titleWidth = ImGui::CalcTextSize(layout.title).x;
    ImGui::SetCursorPos(
        ImVec2(std::max(4.0f, layout.x + (layout.width - titleWidth) / 2), kTitleY));
    ImGui::TextUnformatted(layout.title);
    ImGui::SetCursorPos(ImVec2(layout.x, kListY));
    const std::string id = std::string("##") + layout.title;
    if (!ImGui::BeginListBox(id.c_str(), ImVec2(layout.width, kListHeight))) return;
    const std::vector<std::string>& labels = choices.labels(layout.list);
    for (int32_t i = 0; i < static_cast<int32_t>(labels.size()); ++i) {
        const bool selected = i == choices.selectedIndex(layout.list);
        // Any click on an entry selects it at once.
        if (ImGui::Selectable(labels[i].c_str(), selected)) choices.select(layout.list, i);
        if ((selected && showSelection) || (hooks && hooks->wantsShown(layout.title, labels[i])))
            ImGui::SetScrollHereY(0.5f);
        if (hooks) hooks->controlDrawn(layout.title, labels[i]);
    }
    ImGui::EndListBox();
}

// showSelection scrolls the resolution list (or, on the first frame, every list) to its
// selected entry.
void drawDialog(SetupChoices& choices, SetupDialogHooks* hooks, bool firstFrame,
                bool resolutionsRebuilt, double seconds) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin("##setup", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::PopStyleVar(2);

    drawBanner(ImGui::GetWindowDrawList(), ImGui::GetWindowPos(), io.DisplaySize.x, kBannerHeight,
               seconds);
    for (const ListLayout& layout : kLists) {
        const bool rebuilt = layout.list == SetupList::Resolution && resolutionsRebuilt;
        drawList(layout, choices, hooks, firstFrame || rebuilt);
    }

    bool fullScreen = choices.fullScreen();
    ImGui::SetCursorPos(ImVec2(22, 148));
    if (ImGui::Checkbox("FullScreen", &fullScreen)) choices.toggleFullScreen();
    if (hooks) hooks->controlDrawn("FullScreen", {});
    bool msLinear = choices.msLinear();
    ImGui::SetCursorPos(ImVec2(144, 148));
    if (ImGui::Checkbox("MSLinear", &msLinear)) choices.toggleMsLinear();
    if (hooks) hooks->controlDrawn("MSLinear", {});

    const ImVec2 buttonSize(120, 26);
    ImGui::SetCursorPos(ImVec2(382, 104));
    if (ImGui::Button("start", buttonSize)) choices.pressStart();
    if (hooks) hooks->controlDrawn("start", {});
    ImGui::SetCursorPos(ImVec2(382, 140));
    if (ImGui::Button("exit", buttonSize)) choices.pressExit();
    if (hooks) hooks->controlDrawn("exit", {});

    ImGui::End();
}

}  // namespace

std::optional<Resolution> desktopResolution() {
    try {
        SdlVideo video;
        return sdlDesktopResolution();
    } catch (const SetupDialogError&) {
        return std::nullopt;
    }
}

// [SECTION] The dialog loop

SetupOutcome runSetupDialog(DisplaySettings& settings, const SetupDialogOptions& options) {
    settings = defaultDisplaySettings();
    SdlVideo video;
    Window window;
    ImGuiSession imgui(window);

    SetupChoices choices(sdlDisplayModes, sdlDesktopResolution());
    const std::unique_ptr<SetupDialogHooks> hooks =
        options.hooks ? options.hooks(choices, window.window()) : nullptr;
    const uint32_t windowId = SDL_GetWindowID(window.window());
    const uint32_t startTicks = SDL_GetTicks();
    for (int64_t frame = 0; choices.running(); ++frame) {
        const uint32_t frameStart = SDL_GetTicks();
        const bool rebuilt = choices.refreshResolutions();

        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            ImGui_ImplSDL2_ProcessEvent(&event);
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
                event.window.windowID == windowId) {
                choices.close();
            } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) {
                choices.close();
            } else if (event.type == SDL_QUIT) {
                // Closing the last window also sends this, after the close event, which has
                // then already decided; alone it is an interrupt from outside.
                choices.pressExit();
            }
        }
        if (!choices.running()) break;

        ImGui_ImplSDLRenderer_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        if (hooks) hooks->beforeFrame(frame, ImGui::GetIO());
        ImGui::NewFrame();
        drawDialog(choices, hooks.get(), frame == 0, rebuilt, (frameStart - startTicks) / 1000.0);
        ImGui::Render();

        SDL_SetRenderDrawColor(window.renderer(), 0, 0, 0, 255);
        SDL_RenderClear(window.renderer());
        ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
        if (hooks) hooks->frameDrawn(window.renderer());
        SDL_RenderPresent(window.renderer());

        const uint32_t spent = SDL_GetTicks() - frameStart;
        SDL_Delay(spent + 1 < kFrameMs ? kFrameMs - spent : 1);
    }
    choices.writeBack(settings);
    return choices.outcome();
}

}  // namespace qf
