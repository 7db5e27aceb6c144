/*
 * Keeps the display options as the text the user typed and turns them into DisplaySettings on
 * demand. addDisplayOptions() binds each option to a field and checks its value with the same
 * parsers that settings() and screenSamples() run again later, so a bad value stops while the
 * command line is read. An empty field means the option was not given and the default stands.
 * Where "native" is allowed, resolveNativeSize() has to come between reading the command line and
 * settings().
 */
#include "display_options.h"

#include "option_checks.h"
#include "platform/gl_context.h"
#include "platform/setup_choices.h"
#include "shell_completion.h"
#include "stream_source.h"

namespace qf::cli {

// Counts the options that settings() reads; --screen-samples is not among them, so giving it alone
// leaves this false.
bool DisplayOptions::any() const {
    return !size.empty() || !aspect.empty() || !quality.empty() || !samples.empty() ||
           !msLinear.empty() || fullScreen || windowed;
}

DisplaySettings DisplayOptions::settings() const {
    DisplaySettings s = defaultDisplaySettings();
    if (!size.empty()) {
        const Resolution r = parseSizeOption(size);
        s.width = r.width;
        s.height = r.height;
        s.aspect = aspectOf(r);
    }
    // Comes after the size, which has just set its own aspect: 1280x720 alone is drawn at 16:9,
    // and with --aspect 4:3 at 4:3. Swapping the two would lose the user's aspect.
    if (!aspect.empty()) s.aspect = parseAspectOption(aspect);
    if (!quality.empty()) s.quality = parseQualityOption(quality);
    if (!samples.empty()) s.samples = parseSamplesOption(samples);
    if (!msLinear.empty()) s.msLinear = parseSwitchOption(msLinear);
    // With neither flag given, the default window mode stands.
    if (fullScreen) s.fullScreen = true;
    if (windowed) s.fullScreen = false;
    return s;
}

void DisplayOptions::resolveNativeSize(const std::function<std::optional<Resolution>()>& desktop) {
    // Any other size, or none, returns before desktop is called, so a plain WIDTHxHEIGHT needs no
    // display.
    if (!isNativeSizeWord(size)) return;
    const std::optional<Resolution> r = desktop();
    if (!r)
        throw CommandError("--size " + size +
                           ": no display answers for the desktop's resolution; give "
                           "WIDTHxHEIGHT");
    // Written back as text, such as "1920x1080", so settings() parses it like a typed size and
    // takes the aspect from it too.
    size = std::to_string(r->width) + "x" + std::to_string(r->height);
}

int32_t DisplayOptions::screenSamples() const {
    // Kept apart from DisplaySettings, since it concerns the window and not the show's targets.
    // The option's name is passed on because the same parser also serves --samples.
    if (screenSamplesText.empty() || screenSamplesText == "auto") return kAutoScreenSamples;
    return parseSamplesOption(screenSamplesText, "--screen-samples");
}

namespace {

// The set-up dialog's lists, whose labels the options take and offer.
const SetupChoices& dialogChoices() {
    // Built on first use and kept until the program ends, so references into its lists stay valid.
    // The source of display modes returns none, as only the aspect, quality and sampling lists are
    // read here.
    static const SetupChoices choices([] { return std::vector<DisplayMode>{}; });
    return choices;
}

// These words are only offered to the user; checkSize() decides what is accepted.
std::vector<std::string> sizeWords(bool withNative) {
    std::vector<std::string> words;
    for (const Resolution& r : windowedResolutions())
        words.push_back(std::to_string(r.width) + "x" + std::to_string(r.height));
    if (withNative) words.push_back("native");
    return words;
}

// A size, or where a window is shown also the desktop's.
void checkSize(std::string_view value, bool nativeAllowed) {
    // Tested first because "native" is not a WIDTHxHEIGHT that the size parser could take.
    if (isNativeSizeWord(value)) {
        if (nativeAllowed) return;
        throw OptionValueError("--size", value,
                               "WIDTHxHEIGHT: only play has a desktop to take the size from");
    }
    // Called for its check alone; the parsed size is dropped and settings() parses it again.
    parseSizeOption(value);
}

std::vector<std::string> samplingWords(bool withAuto) {
    std::vector<std::string> words;
    for (int32_t samples : dialogChoices().samplings().values)
        words.push_back(std::to_string(samples));
    if (withAuto) words.push_back("auto");
    return words;
}

}  // namespace

// The pointer leads into the list dialogChoices() keeps, so the caller need not copy or free it. A
// quality outside the list, such as -1, gives "?".
const char* qualityName(int32_t quality) {
    const std::vector<std::string>& labels = dialogChoices().qualities().labels;
    return quality >= 0 && quality < static_cast<int32_t>(labels.size())
               ? labels[static_cast<size_t>(quality)].c_str()
               : "?";
}

// CLI11 writes into options while it parses, after this function has returned, so options must
// outlive the command's parsing.
void addDisplayOptions(CLI::App* command, DisplayOptions& options, bool withWindowMode) {
    offerWords(
        command->add_option("--size", options.size,
                            withWindowMode ? "resolution WxH, or native: the desktop's (default "
                                             "1024x768)"
                                           : "resolution WxH (default 1024x768)"),
        sizeWords(withWindowMode))
        ->check(
            displayChoice([withWindowMode](std::string_view v) { checkSize(v, withWindowMode); }));
    offerWords(command->add_option("--aspect", options.aspect,
                                   "aspect ratio: 4:3, 5:4, 16:9, 16:10 or a number (default: "
                                   "--size's own, else 4:3)"),
               dialogChoices().aspects().labels)
        ->check(displayChoice([](std::string_view v) { parseAspectOption(v); }));
    offerWords(command->add_option("--quality", options.quality,
                                   "Poor, Low, Medium, High, Ultra or 0-4 (default Medium)"),
               dialogChoices().qualities().labels)
        ->check(displayChoice([](std::string_view v) { parseQualityOption(v); }));
    offerWords(command->add_option("--samples", options.samples,
                                   "multisampling for the show's targets: 0, 2, 4 (default 2)"),
               samplingWords(false))
        ->check(displayChoice([](std::string_view v) { parseSamplesOption(v); }));
    offerWords(command->add_option("--ms-linear", options.msLinear,
                                   "linear filtering of multisampled targets: on or off (default "
                                   "on)"),
               {"on", "off"})
        ->check(displayChoice([](std::string_view v) { parseSwitchOption(v); }));
    offerWords(command->add_option("--screen-samples", options.screenSamplesText,
                                   "multisampling of the window itself: 0, 2, 4 or auto (the "
                                   "default: 4 on a graphics card, none on a software "
                                   "rasteriser, where it costs a third of a frame)"),
               samplingWords(true))
        ->check(displayChoice([](std::string_view v) {
            // "auto" is let through here because screenSamples() handles that word itself, before
            // the number parser sees it.
            if (v != "auto") parseSamplesOption(v, "--screen-samples");
        }));
    if (withWindowMode) {
        auto* full = command->add_flag("--fullscreen", options.fullScreen,
                                       "full screen at the chosen resolution (the default)");
        auto* windowed = command->add_flag("--windowed", options.windowed,
                                           "a window whose drawing area is the chosen size");
        // Giving both flags is an error while the command line is read, so settings() finds at
        // most one of them set.
        full->excludes(windowed);
        windowed->excludes(full);
    }
}

}  // namespace qf::cli
