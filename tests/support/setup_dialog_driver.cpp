#include "support/setup_dialog_driver.h"

#include <SDL.h>

#include <cfloat>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "imgui.h"

namespace qf::testing {

namespace {

// Where each control was drawn and what the window showed last frame, and the mouse that
// clicks the controls: move over the control, press, release, one frame each.
class SimulatedUser : public SetupDialogDriver, public SetupDialogHooks {
public:
    SimulatedUser(SetupChoices& choices, SDL_Window* window,
                  std::function<void(int64_t, SetupDialogDriver&)> driver)
        : choices_(choices), windowId_(SDL_GetWindowID(window)), driver_(std::move(driver)) {}

    void beforeFrame(int64_t frame, ImGuiIO& io) override {
        startFrame();
        driver_(frame, *this);
        moveMouse(io);
    }
    void frameDrawn(SDL_Renderer* renderer) override { capture(renderer); }
    void controlDrawn(const char* control, const std::string& entry) override {
        drawn(control, entry);
    }
    bool wantsShown(const char* control, const std::string& entry) const override {
        return wanted(control, entry);
    }

    const SetupChoices& choices() const override { return choices_; }
    void click(std::string_view control, std::string_view entry) override {
        queue_.push_back({std::string(control), std::string(entry)});
    }
    bool idle() const override { return queue_.empty(); }
    void closeWindow() override {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        event.window.windowID = windowId_;
        SDL_PushEvent(&event);
    }

    std::optional<SetupControlBox> drawnAt(std::string_view control,
                                           std::string_view entry) const override {
        const auto drawn = drawnLastFrame_.find({std::string(control), std::string(entry)});
        if (drawn == drawnLastFrame_.end()) return std::nullopt;
        return drawn->second;
    }
    uint32_t pixel(int x, int y) const override {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
        return pixels_[static_cast<size_t>(y) * width_ + x] & 0xffffffu;
    }

    // Before the test sees the frame: what was drawn in the last one is what the user sees.
    void startFrame() {
        drawnLastFrame_ = std::move(drawn_);
        drawn_.clear();
    }

    // Once the frame is drawn and before it is shown: keeps its pixels for pixel().
    void capture(SDL_Renderer* renderer) {
        int width = 0;
        int height = 0;
        if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) {
            failSdl("cannot size the frame");
        }
        pixels_.resize(static_cast<size_t>(width) * height);
        if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels_.data(),
                                 width * 4) != 0) {
            failSdl("cannot read the frame back");
        }
        width_ = width;
        height_ = height;
    }

    // Called after the back ends' new frame and before ImGui's: replaces the real mouse.
    void moveMouse(ImGuiIO& io) {
        ImVec2 position(-FLT_MAX, -FLT_MAX);
        bool down = false;
        if (!queue_.empty()) {
            const auto drawn = drawnLastFrame_.find(queue_.front());
            switch (phase_) {
                case Phase::Seek:
                    // Two frames: a list scrolled to the entry in the first shows it where
                    // it stays in the second.
                    if (++seekFrames_ > kSeekFrames) {
                        throw std::logic_error("set-up dialog: no visible control \"" +
                                               describe(queue_.front()) + "\" to click");
                    }
                    if (seekFrames_ > 2 && drawn != drawnLastFrame_.end()) {
                        const SetupControlBox& box = drawn->second;
                        target_ = ImVec2((box.left + box.right) / 2, (box.top + box.bottom) / 2);
                        position = target_;
                        phase_ = Phase::Press;
                    }
                    break;
                case Phase::Press:
                    position = target_;
                    down = true;
                    phase_ = Phase::Release;
                    break;
                case Phase::Release:
                    position = target_;
                    queue_.pop_front();
                    phase_ = Phase::Seek;
                    seekFrames_ = 0;
                    break;
            }
        }
        io.MousePos = position;
        for (bool& button : io.MouseDown) button = false;
        io.MouseDown[0] = down;
    }

    // After each clickable item: remembers its box if the user can see it.
    void drawn(const char* control, const std::string& entry = {}) {
        if (!ImGui::IsItemVisible()) return;
        const ImVec2 min = ImGui::GetItemRectMin();
        const ImVec2 max = ImGui::GetItemRectMax();
        // Entries scrolled partly out of their list count only when their centre shows.
        const float centreY = (min.y + max.y) / 2;
        const float clipMinY = ImGui::GetWindowPos().y;
        if (centreY < clipMinY || centreY > clipMinY + ImGui::GetWindowHeight()) return;
        drawn_[{control, entry}] = {min.x, min.y, max.x, max.y};
    }

    // Whether a list should scroll so that this entry shows: it is the next to be clicked.
    bool wanted(const char* control, const std::string& entry) const {
        return !queue_.empty() && phase_ == Phase::Seek && queue_.front().first == control &&
               queue_.front().second == entry;
    }

private:
    using Control = std::pair<std::string, std::string>;  // label, list entry or empty
    enum class Phase { Seek, Press, Release };
    static constexpr int kSeekFrames = 60;

    static std::string describe(const Control& c) {
        return c.second.empty() ? c.first : c.first + "/" + c.second;
    }

    [[noreturn]] static void failSdl(const char* what) {
        throw SetupDialogError(std::string("set-up dialog: ") + what + ": " + SDL_GetError());
    }

    SetupChoices& choices_;
    uint32_t windowId_;
    std::function<void(int64_t, SetupDialogDriver&)> driver_;
    std::deque<Control> queue_;
    Phase phase_ = Phase::Seek;
    int seekFrames_ = 0;
    ImVec2 target_;
    std::map<Control, SetupControlBox> drawn_;
    std::map<Control, SetupControlBox> drawnLastFrame_;
    std::vector<uint32_t> pixels_;  // 0xXXRRGGBB, row by row
    int width_ = 0;
    int height_ = 0;
};

}  // namespace

SetupDialogOptions drivenBy(std::function<void(int64_t frame, SetupDialogDriver& driver)> driver) {
    SetupDialogOptions options;
    options.hooks = [driver = std::move(driver)](SetupChoices& choices, SDL_Window* window) {
        return std::make_unique<SimulatedUser>(choices, window, driver);
    };
    return options;
}

}  // namespace qf::testing
