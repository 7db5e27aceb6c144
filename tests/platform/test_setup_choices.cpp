// The set-up dialog's choices without a window: lists, the resolution list's rebuilds,
// the write-back, and the command-line parsers of the same choices.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/setup_choices.h"

namespace {

using namespace qf;

// A display whose mode list the test can change, counting how often it is asked.
struct FakeDisplay {
    // Tests may change this between refreshes; a SetupChoices sees the new modes at its next
    // query, not before.
    std::vector<DisplayMode> modes;
    int queries = 0;
    // The callback keeps a pointer to this display, so the display must outlive the choices made
    // from it and must not be moved or copied over to another place meanwhile. It hands back a
    // copy of the modes as they stand at the time of the query.
    SetupChoices choices() {
        return SetupChoices([this] {
            ++queries;
            return modes;
        });
    }
};

// Expected both with full screen off and when the display reports no 32-bit mode. Whole lists are
// compared, so the order counts as much as the sizes.
const std::vector<std::string> kWindowedLabels{"640x480", "800x600", "1024x768", "1280x1024",
                                               "1600x1200"};

// Reads the selection through the list, so an index that does not fit the labels, a negative one
// included, throws from at() and fails the test.
std::string selectedLabel(const SetupChoices& c) {
    return c.labels(SetupList::Resolution).at(c.selectedIndex(SetupList::Resolution));
}

// Selects by text, so the case tables do not depend on positions. A label that is absent ends only
// this helper: the test is marked failed, but the caller goes on with the old selection. ASSERT_NE
// also needs the helper to return void.
void selectLabel(SetupChoices& c, SetupList list, const std::string& label) {
    const auto& labels = c.labels(list);
    const auto it = std::find(labels.begin(), labels.end(), label);
    ASSERT_NE(it, labels.end()) << label;
    c.select(list, static_cast<int32_t>(it - labels.begin()));
}

TEST(SetupChoices, StartAloneGivesTheDefaults) {
    FakeDisplay display{{{1280, 1024, 32}, {1024, 768, 32}, {800, 600, 32}}};
    SetupChoices c = display.choices();
    c.refreshResolutions();
    c.pressStart();

    // The starting values differ from the defaults in every field, for example 4 samples against 2
    // and aspect 9 against 4:3, so a field that writeBack left alone would show up below. The last
    // one, vertexTextures, has to stay false.
    DisplaySettings s{4, 1, 1, 0, false, 9.0f, false, false};
    c.writeBack(s);
    DisplaySettings expected = defaultDisplaySettings();
    expected.vertexTextures = false;  // not the dialog's to choose
    EXPECT_EQ(s.samples, expected.samples);
    EXPECT_EQ(s.width, expected.width);
    EXPECT_EQ(s.height, expected.height);
    EXPECT_EQ(s.quality, expected.quality);
    EXPECT_EQ(s.fullScreen, expected.fullScreen);
    EXPECT_EQ(s.aspect, expected.aspect);
    EXPECT_EQ(s.msLinear, expected.msLinear);
    EXPECT_EQ(s.vertexTextures, expected.vertexTextures);
    EXPECT_EQ(c.outcome(), SetupOutcome::Start);

    // Pins the defaults to literal numbers. The comparisons above would still hold if the dialog
    // and defaultDisplaySettings changed together.
    const DisplaySettings d = defaultDisplaySettings();
    EXPECT_EQ(std::vector<int32_t>({d.samples, d.width, d.height, d.quality}),
              std::vector<int32_t>({2, 1024, 768, 2}));
    EXPECT_TRUE(d.fullScreen && d.msLinear && d.vertexTextures);
    EXPECT_EQ(d.aspect, 1.3333334f);
}

// The desktop's own pixels and shape are preselected: a size the display lists (or the nearest
// one), and the aspect entry of its shape, added to the list when none is it.
TEST(SetupChoices, TheDesktopsResolutionAndAspectComeFirst) {
    // The callback below captures this list by reference, and the 1024x768 entry also serves the
    // case without a desktop at the end.
    const std::vector<DisplayMode> modes{{2560, 1080, 32}, {1920, 1200, 32}, {1920, 1080, 32},
                                         {1680, 1050, 32}, {1366, 768, 32},  {1280, 1024, 32},
                                         {1024, 768, 32}};
    struct Case {
        Resolution desktop;
        const char* size;
        const char* aspectLabel;
        float aspect;
    };
    // The size and the shape are checked separately. For 2000x1000 the nearest size is 1920x1080,
    // at 80 + 80 = 160, ahead of 1920x1200 at 80 + 200 = 280, yet the aspect stays 2:1. For
    // 2560x1080 the label is the ratio divided by 40, which gives 64:27.
    const Case cases[] = {
        {{1920, 1080}, "1920x1080", "16:9", 16.0f / 9.0f},
        {{1366, 768}, "1366x768", "16:9", 16.0f / 9.0f},  // 1.7786: within a percent
        {{1680, 1050}, "1680x1050", "16:10", 1.6f},
        {{1280, 1024}, "1280x1024", "5:4", 1.25f},
        {{1024, 768}, "1024x768", "4:3", 4.0f / 3.0f},
        {{2560, 1080}, "2560x1080", "64:27", 2560.0f / 1080.0f},
        // A desktop the mode list lacks: the nearest size, the desktop's shape.
        {{2000, 1000}, "1920x1080", "2:1", 2.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.size);
        SetupChoices c([&] { return modes; }, k.desktop);
        c.refreshResolutions();
        EXPECT_EQ(selectedLabel(c), k.size);
        const auto& aspects = c.labels(SetupList::AspectRatio);
        EXPECT_EQ(aspects.at(static_cast<size_t>(c.selectedIndex(SetupList::AspectRatio))),
                  k.aspectLabel);
        // The four fixed shapes, plus one when the desktop matches none of them. Of these cases
        // that is 64:27 and 2:1; 1366x768 reuses the 16:9 entry.
        EXPECT_EQ(aspects.size(), k.aspect == 2560.0f / 1080.0f || k.aspect == 2.0f ? 5u : 4u);
        DisplaySettings s;
        c.writeBack(s);
        // Exact equality holds for 1366x768 because the value written is that of the 16:9 entry,
        // not the desktop's own quotient of about 1.7786.
        EXPECT_EQ(s.aspect, k.aspect);
    }
    // A desktop of no size is none.
    SetupChoices none([&] { return modes; }, Resolution{0, 0});
    none.refreshResolutions();
    // Without a desktop the selection falls back to the default size, and to the head of the
    // aspect list, which is 4:3.
    EXPECT_EQ(selectedLabel(none), "1024x768");
    EXPECT_EQ(none.selectedIndex(SetupList::AspectRatio), 0);
}

TEST(SetupChoices, EveryEntryOfTheFixedListsWritesItsValue) {
    struct Case {
        SetupList list;
        const char* label;
        // Reads the one setting the list controls. Returning float lets whole-number and
        // fractional settings share a table, and integers this small convert exactly.
        std::function<float(const DisplaySettings&)> field;
        float value;
    };
    const auto quality = [](const DisplaySettings& s) { return float(s.quality); };
    const auto samples = [](const DisplaySettings& s) { return float(s.samples); };
    const auto aspect = [](const DisplaySettings& s) { return s.aspect; };
    const Case cases[] = {
        {SetupList::Quality, "Poor", quality, 0},
        {SetupList::Quality, "Low", quality, 1},
        {SetupList::Quality, "Medium", quality, 2},
        {SetupList::Quality, "High", quality, 3},
        {SetupList::Quality, "Ultra", quality, 4},
        {SetupList::Sampling, "No", samples, 0},
        {SetupList::Sampling, "2x", samples, 2},
        {SetupList::Sampling, "4x", samples, 4},
        {SetupList::AspectRatio, "4:3", aspect, 4.0f / 3.0f},
        {SetupList::AspectRatio, "5:4", aspect, 1.25f},
        {SetupList::AspectRatio, "16:9", aspect, 16.0f / 9.0f},
        {SetupList::AspectRatio, "16:10", aspect, 1.6f},
    };
    FakeDisplay display;
    SetupChoices c = display.choices();
    c.refreshResolutions();
    EXPECT_EQ(c.labels(SetupList::Quality),
              std::vector<std::string>({"Poor", "Low", "Medium", "High", "Ultra"}));
    EXPECT_EQ(c.labels(SetupList::Sampling), std::vector<std::string>({"No", "2x", "4x"}));
    EXPECT_EQ(c.labels(SetupList::AspectRatio),
              std::vector<std::string>({"4:3", "5:4", "16:9", "16:10"}));
    // One SetupChoices serves all the cases, so earlier selections remain in the other lists; only
    // the field belonging to the current list is checked.
    for (const Case& k : cases) {
        selectLabel(c, k.list, k.label);
        DisplaySettings s;
        c.writeBack(s);
        EXPECT_EQ(k.field(s), k.value) << k.label;
    }
    // Sampling has three entries, 0 to 2, so 3 is the first index past the end. A bad index must
    // throw rather than be clamped.
    EXPECT_THROW(c.select(SetupList::Sampling, 3), std::out_of_range);
    EXPECT_THROW(c.select(SetupList::Quality, -1), std::out_of_range);
}

TEST(SetupChoices, FullScreenListsEach32BitSizeOnceInDisplayOrder) {
    // Seven modes leave three sizes. 1280x720 is skipped at 16 bits but counted when it returns at
    // 32; 800x600 exists only at 24 bits, and the 0x0 mode is dropped despite its 32 bits.
    FakeDisplay display{{{1920, 1080, 32},
                         {1280, 720, 16},
                         {1920, 1080, 32},  // same size, another refresh rate
                         {800, 600, 24},
                         {1280, 720, 32},
                         {0, 0, 32},
                         {1024, 768, 32}}};
    SetupChoices c = display.choices();
    c.refreshResolutions();
    EXPECT_EQ(c.labels(SetupList::Resolution),
              std::vector<std::string>({"1920x1080", "1280x720", "1024x768"}));
    // The values run parallel to the labels, so index 1 must be the size that the second label
    // names.
    EXPECT_EQ(c.resolutions().values[1], (Resolution{1280, 720}));
    EXPECT_EQ(selectedLabel(c), "1024x768");
}

TEST(SetupChoices, TheListIsRebuiltOnlyWhenFullScreenChanges) {
    FakeDisplay display{{{1024, 768, 32}, {800, 600, 32}}};
    SetupChoices c = display.choices();
    // The first call builds the list although nothing was toggled; the true result reports a
    // rebuild.
    EXPECT_TRUE(c.refreshResolutions());
    EXPECT_FALSE(c.refreshResolutions());
    // Changed behind the dialog's back: the old labels must stand until full screen is turned off
    // and on again, when 1600x900 finally appears.
    display.modes = {{1600, 900, 32}};
    c.toggleMsLinear();
    EXPECT_FALSE(c.refreshResolutions());
    EXPECT_EQ(c.labels(SetupList::Resolution), std::vector<std::string>({"1024x768", "800x600"}));
    EXPECT_EQ(display.queries, 1);

    c.toggleFullScreen();
    EXPECT_TRUE(c.refreshResolutions());
    EXPECT_EQ(c.labels(SetupList::Resolution), kWindowedLabels);
    EXPECT_EQ(display.queries, 1);  // the windowed sizes are fixed

    c.toggleFullScreen();
    EXPECT_TRUE(c.refreshResolutions());
    EXPECT_EQ(c.labels(SetupList::Resolution), std::vector<std::string>({"1600x900"}));
    // The second query comes from returning to full screen: the modes are asked for anew, not
    // remembered from the first time.
    EXPECT_EQ(display.queries, 2);
}

// The size chosen in one list stays selected in the other where it is offered; otherwise
// the nearest size is.
TEST(SetupChoices, TogglingFullScreenKeepsTheChosenSize) {
    struct Case {
        std::vector<DisplayMode> modes;
        const char* chosenFullScreen;  // nullptr: leave the initial selection
        const char* windowed;          // selected after turning full screen off
        const char* chosenWindowed;
        const char* fullScreenAgain;  // selected after turning it on again
    };
    const std::vector<DisplayMode> common{
        {1920, 1080, 32}, {1280, 1024, 32}, {1024, 768, 32}, {800, 600, 32}};
    // In the fifth case the windowed choice 1600x1200 goes back to 1920x1080, a distance of 320 +
    // 120 = 440, narrowly ahead of 1280x1024 at 320 + 176 = 496. In the third, 1920x1080 goes to
    // 1600x1200 at 440, with 1280x1024 at 696.
    const Case cases[] = {
        {common, nullptr, "1024x768", nullptr, "1024x768"},
        {common, "1280x1024", "1280x1024", nullptr, "1280x1024"},
        {common, "1920x1080", "1600x1200", nullptr, "1920x1080"},
        {common, "800x600", "800x600", "640x480", "800x600"},
        {common, nullptr, "1024x768", "1600x1200", "1920x1080"},
        // Nearest by |dw| + |dh|: 1440x900 is 548 from 1024x768, 640x360 is 792; from
        // 1440x900, 1280x1024 is 284 and 1600x1200 is 460.
        {{{1440, 900, 32}, {640, 360, 32}}, nullptr, "1280x1024", "1024x768", "1440x900"},
    };
    for (const Case& k : cases) {
        // The trace is the position of the case in the table, since several cases share the same
        // modes.
        SCOPED_TRACE(&k - cases);
        FakeDisplay display{k.modes};
        SetupChoices c = display.choices();
        c.refreshResolutions();
        if (k.chosenFullScreen) selectLabel(c, SetupList::Resolution, k.chosenFullScreen);
        // The toggle has to come before the refresh: it is the refresh that rebuilds the list and
        // carries the selection over.
        c.toggleFullScreen();
        c.refreshResolutions();
        EXPECT_EQ(selectedLabel(c), k.windowed);
        if (k.chosenWindowed) selectLabel(c, SetupList::Resolution, k.chosenWindowed);
        c.toggleFullScreen();
        c.refreshResolutions();
        EXPECT_EQ(selectedLabel(c), k.fullScreenAgain);
    }
}

TEST(SetupChoices, AListWithoutTheDefaultSizeStillSelectsOne) {
    struct Case {
        std::vector<DisplayMode> modes;
        std::vector<std::string> labels;
        const char* selected;
    };
    // Nearness is measured from 1024x768. In the first case 1280x720 is 256 + 48 = 304 away and
    // 800x600 is 224 + 168 = 392. In the tie both entries are 68 away.
    const Case cases[] = {
        {{{1280, 720, 32}, {800, 600, 32}}, {"1280x720", "800x600"}, "1280x720"},
        // Equally near: the earlier entry.
        {{{1024, 700, 32}, {1024, 836, 32}}, {"1024x700", "1024x836"}, "1024x700"},
        {{{3840, 2160, 32}}, {"3840x2160"}, "3840x2160"},
        // No 32-bit mode at all: the windowed sizes, for the platform to match.
        {{{1024, 768, 16}, {800, 600, 24}}, kWindowedLabels, "1024x768"},
        {{}, kWindowedLabels, "1024x768"},
    };
    for (const Case& k : cases) {
        FakeDisplay display{k.modes};
        SetupChoices c = display.choices();
        c.refreshResolutions();
        EXPECT_EQ(c.labels(SetupList::Resolution), k.labels);
        EXPECT_EQ(selectedLabel(c), k.selected);
        DisplaySettings s;
        c.writeBack(s);
        // Compares the written numbers with the label, so a label and its value that drifted apart
        // would be caught.
        EXPECT_EQ(std::to_string(s.width) + "x" + std::to_string(s.height), k.selected);
    }
}

TEST(SetupChoices, CheckBoxesAndTheWayTheDialogEnds) {
    FakeDisplay display{{{1024, 768, 32}}};
    {
        SetupChoices c = display.choices();
        c.refreshResolutions();
        c.toggleFullScreen();
        c.toggleMsLinear();
        c.refreshResolutions();
        // Both switches are true in the defaults, so the false values below can only come from
        // writeBack.
        DisplaySettings s = defaultDisplaySettings();
        c.writeBack(s);
        EXPECT_FALSE(s.fullScreen);
        EXPECT_FALSE(s.msLinear);
        // writeBack may be called again after further changes; it copies the current state and
        // does not end the dialog.
        c.toggleMsLinear();
        c.writeBack(s);
        EXPECT_TRUE(s.msLinear);
    }
    struct Case {
        std::vector<void (SetupChoices::*)()> actions;
        bool running;
        SetupOutcome outcome;
    };
    // Closing the window counts as Start, and so does the outcome before any action, so outcome
    // alone does not tell whether the dialog has ended; running does.
    const Case cases[] = {
        {{}, true, SetupOutcome::Start},
        {{&SetupChoices::pressStart}, false, SetupOutcome::Start},
        {{&SetupChoices::pressExit}, false, SetupOutcome::Exit},
        {{&SetupChoices::close}, false, SetupOutcome::Start},
        // The first way out decides.
        {{&SetupChoices::pressExit, &SetupChoices::close}, false, SetupOutcome::Exit},
        {{&SetupChoices::close, &SetupChoices::pressExit}, false, SetupOutcome::Start},
    };
    for (const Case& k : cases) {
        SetupChoices c = display.choices();
        for (auto action : k.actions) (c.*action)();
        EXPECT_EQ(c.running(), k.running) << k.actions.size();
        EXPECT_EQ(c.outcome(), k.outcome) << k.actions.size();
    }
}

// [SECTION] Command-line options

// The message of the error parse throws for value, or a failure when it accepts it.
template <class Parse>
std::string rejection(Parse parse, const std::string& value) {
    // Only OptionValueError counts as a refusal. Any other exception passes through and fails the
    // test.
    try {
        parse(value);
    } catch (const OptionValueError& e) {
        EXPECT_EQ(e.value(), value);
        return e.what();
    }
    // ADD_FAILURE is used because the fatal macros cannot return from a function with a result.
    // The empty string returned next then fails the callers' searches for expected text too.
    ADD_FAILURE() << "accepted \"" << value << "\"";
    return {};
}

TEST(SetupOptions, SizesAreWidthByHeightWithinBounds) {
    // The words match in any letter case but only as a whole: a missing letter or a trailing space
    // is enough to be refused.
    for (const char* word : {"native", "Desktop", "NATIVE"}) EXPECT_TRUE(isNativeSizeWord(word));
    for (const char* word : {"", "nativ", "native ", "1024x768"})
        EXPECT_FALSE(isNativeSizeWord(word)) << word;
    EXPECT_EQ(aspectOf({1280, 720}), 16.0f / 9.0f);
    const std::pair<const char*, Resolution> good[] = {
        {"1280x720", {1280, 720}},
        {"1X1", {1, 1}},
        {"16384x16384", {16384, 16384}},
        {"0800x600", {800, 600}},
    };
    // Both ends of the range, 1 and 16384, are accepted, and a leading zero is still decimal: 0800
    // is 800.
    for (const auto& [text, size] : good) EXPECT_EQ(parseSizeOption(text), size) << text;

    // One past the limit is refused on either side, as are signs, spaces, exponents and a third
    // number. 99999999999 does not fit in 32 bits and must be refused rather than wrap.
    for (const char* bad : {"", "1280", "x720", "1280x", "0x720", "1280x0", "-1280x720",
                            "1280x-720", "16385x100", "100x16385", "99999999999x1", "1280x720x3",
                            " 1280x720", "1280 x 720", "1e3x720", "+1280x720", "abc"}) {
        const std::string message = rejection([](auto v) { parseSizeOption(v); }, bad);
        EXPECT_NE(message.find("--size"), std::string::npos) << message;
        // The message has to quote the value as typed; for the empty value that means a bare pair
        // of quotes.
        const std::string quoted = std::string(1, '"').append(bad).append(1, '"');
        EXPECT_NE(message.find(quoted), std::string::npos) << message;
        EXPECT_NE(message.find("WIDTHxHEIGHT"), std::string::npos) << message;
    }
}

TEST(SetupOptions, AspectsAreRatiosOrDecimals) {
    const std::pair<const char*, float> good[] = {
        {"4:3", 4.0f / 3.0f}, {"5:4", 1.25f},         {"16:9", 16.0f / 9.0f},
        {"16:10", 1.6f},      {"21:9", 21.0f / 9.0f}, {"1.6", 1.6f},
        {"0.1", 0.1f},        {"10", 10.0f},          {"1.25", 1.25f},
    };
    for (const auto& [text, aspect] : good) EXPECT_EQ(parseAspectOption(text), aspect) << text;

    // The range from 0.1 to 10 applies to ratios as well: 1:100 is well formed but comes to 0.01.
    // A zero on either side of the colon is refused, and so are nan and inf.
    for (const char* bad : {"", "0", "-1.6", "0:3", "4:0", "-4:3", "4:3:2", ":", "nan", "inf",
                            "1.6x", "10.5", "0.05", "1e9", "1:100", "four:three"}) {
        const std::string message = rejection([](auto v) { parseAspectOption(v); }, bad);
        EXPECT_NE(message.find("--aspect"), std::string::npos) << message;
        EXPECT_NE(message.find("16:10"), std::string::npos) << message;
    }
}

TEST(SetupOptions, QualitySamplesAndSwitches) {
    const std::pair<const char*, int32_t> qualities[] = {
        {"Poor", 0}, {"low", 1}, {"MEDIUM", 2}, {"High", 3}, {"ultra", 4}, {"0", 0}, {"4", 4}};
    for (const auto& [text, q] : qualities) EXPECT_EQ(parseQualityOption(text), q) << text;
    // The sample counts are a fixed set, not a range: 1, 3 and 8 are refused below rather than
    // rounded to a neighbour.
    const std::pair<const char*, int32_t> samples[] = {{"0", 0},  {"2", 2},  {"4", 4},
                                                       {"No", 0}, {"2X", 2}, {"4x", 4}};
    for (const auto& [text, n] : samples) EXPECT_EQ(parseSamplesOption(text), n) << text;
    const std::pair<const char*, bool> switches[] = {
        {"on", true},  {"OFF", false}, {"True", true}, {"false", false},
        {"yes", true}, {"No", false},  {"1", true},    {"0", false}};
    for (const auto& [text, on] : switches) EXPECT_EQ(parseSwitchOption(text), on) << text;

    struct Bad {
        // The lambdas drop the parsed result, so parsers with different return types fit one
        // table.
        std::function<void(const std::string&)> parse;
        std::vector<const char*> values;
        const char* accepted;  // part of the message
    };
    const Bad bad[] = {
        {[](auto v) { parseQualityOption(v); },
         {"", "5", "-1", "med", "Medium ", "2.0"},
         "Poor, Low, Medium, High, Ultra"},
        {[](auto v) { parseSamplesOption(v); }, {"", "1", "3", "8", "2xx", "yes"}, "0, 2 or 4"},
        {[](auto v) { parseSwitchOption(v); }, {"", "2", "maybe", "onn"}, "on or off"},
    };
    for (const Bad& b : bad) {
        for (const char* value : b.values) {
            const std::string message = rejection(b.parse, value);
            EXPECT_NE(message.find(b.accepted), std::string::npos) << message;
        }
    }
    // When the caller gives no name, the message uses the parser's own default option name.
    EXPECT_NE(rejection([](auto v) { parseSwitchOption(v); }, "x").find("--ms-linear"),
              std::string::npos);
    // The caller names the option when it is spelt differently.
    EXPECT_EQ(rejection([](auto v) { parseQualityOption(v, "-q"); }, "9").rfind("-q: ", 0), 0u);
}

}  // namespace
