/*
 * Holds the set-up choices as lists of labels and values with a selected index, and turns text
 * options into the same kinds of values. The constructor fills the aspect, quality and sampling
 * lists; the resolution list depends on the full-screen box and stays empty until
 * refreshResolutions builds it, so that call comes before selecting a resolution or writing back.
 * Selecting changes only an index, and writeBack copies the values at the selected indexes into
 * the settings. The option parsers keep no state; those for quality and samples search the lists'
 * own label tables.
 */
#include "platform/setup_choices.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace qf {

namespace {

constexpr Resolution kDefaultSize{1024, 768};

// The position is the quality value itself: parseQualityOption returns the index it finds here.
// Reordering or inserting a label changes what the numbers mean, and the upper limit 4 is written
// out in that parser.
const std::array<const char*, 5> kQualityLabels{"Poor", "Low", "Medium", "High", "Ultra"};
const std::array<const char*, 3> kSamplingLabels{"No", "2x", "4x"};
// Runs parallel to kSamplingLabels; the index is not the sample count, as entry 2 stands for 4
// samples.
const std::array<int32_t, 3> kSamplingValues{0, 2, 4};
const std::array<const char*, 4> kAspectLabels{"4:3", "5:4", "16:9", "16:10"};
const std::array<float, 4> kAspectValues{4.0f / 3.0f, 1.25f, 16.0f / 9.0f, 1.6f};

std::string sizeLabel(Resolution r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height);
}

// Two aspects closer than this are the same entry: 1366x768 is 16:9.
constexpr float kSameAspect = 0.01f;

// Euclid's algorithm: exchange hands the old b to a while b takes the remainder. 2560 and 1080
// pass through 400, 280, 120 and 40 to give 40. When a is the smaller, the first round merely
// swaps the two.
int32_t greatestCommonDivisor(int32_t a, int32_t b) {
    while (b != 0) a = std::exchange(b, a % b);
    return a;
}

// The aspect list's entry for the desktop's shape, added in lowest terms ("64:27") when none of
// the fixed ones is it.
int32_t selectAspect(ChoiceList<float>& aspects, Resolution desktop) {
    // The difference is relative, so the tolerance is 1 % of the desktop's aspect. 1366x768 is
    // about 1.7786 against 1.7778 for 16:9, some 0.05 % apart, and takes that entry.
    const float wanted = aspectOf(desktop);
    for (int32_t i = 0; i < aspects.size(); ++i)
        if (std::fabs(aspects.values[static_cast<size_t>(i)] / wanted - 1.0f) < kSameAspect)
            return i;
    // Cannot be zero, since the constructor drops a desktop without positive sides. For 2560x1080
    // it is 40, which gives the label "64:27".
    const int32_t d = greatestCommonDivisor(desktop.width, desktop.height);
    aspects.labels.push_back(std::to_string(desktop.width / d) + ":" +
                             std::to_string(desktop.height / d));
    aspects.values.push_back(wanted);
    return aspects.size() - 1;
}

// Both arrays share N, so a label table and a value table of different lengths do not compile. The
// caller picks an initial index below N.
template <class T, size_t N>
ChoiceList<T> fixedList(const std::array<const char*, N>& labels, const std::array<T, N>& values,
                        int32_t initial) {
    ChoiceList<T> list;
    list.labels.assign(labels.begin(), labels.end());
    list.values.assign(values.begin(), values.end());
    list.index = initial;
    return list;
}

}  // namespace

// These match the entries SetupChoices starts with when no desktop is known: Medium, 2x, 4:3 and
// both boxes ticked. A change here needs the same change in its constructor.
DisplaySettings defaultDisplaySettings() {
    DisplaySettings s;
    s.samples = 2;
    s.width = kDefaultSize.width;
    s.height = kDefaultSize.height;
    s.quality = 2;
    s.fullScreen = true;
    s.aspect = 4.0f / 3.0f;
    s.msLinear = true;
    s.vertexTextures = true;
    return s;
}

// The height must not be zero; the constructor sees to that before it asks for the desktop's
// aspect.
float aspectOf(Resolution size) {
    return static_cast<float>(size.width) / static_cast<float>(size.height);
}

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. It also stands in when full screen offers no usable mode, and therefore must not be
// empty.
const std::vector<Resolution>& windowedResolutions() {
    static const std::vector<Resolution> sizes{
        {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    return sizes;
}

// [SECTION] The dialog's state

SetupChoices::SetupChoices(DisplayModeSource fullScreenModes, std::optional<Resolution> desktop)
    : fullScreenModes_(std::move(fullScreenModes)) {
    // A desktop with a zero or negative side is treated as unknown, which keeps the divisions in
    // selectAspect away from zero.
    if (desktop && (desktop->width <= 0 || desktop->height <= 0)) desktop.reset();
    startSize_ = desktop.value_or(kDefaultSize);
    aspects_ = fixedList(kAspectLabels, kAspectValues, 0);
    if (desktop) aspects_.index = selectAspect(aspects_, *desktop);
    qualities_ = fixedList(kQualityLabels, std::array<int32_t, 5>{0, 1, 2, 3, 4}, 2);
    samplings_ = fixedList(kSamplingLabels, kSamplingValues, 1);
}

// The reference points into the live list. select leaves the labels alone, so it can be called
// while looping over them, but refreshResolutions rewrites the resolution labels.
const std::vector<std::string>& SetupChoices::labels(SetupList list) const {
    switch (list) {
        case SetupList::Resolution:
            return resolutions_.labels;
        case SetupList::AspectRatio:
            return aspects_.labels;
        case SetupList::Quality:
            return qualities_.labels;
        case SetupList::Sampling:
            return samplings_.labels;
    }
    throw std::invalid_argument("unknown set-up list");
}

int32_t SetupChoices::selectedIndex(SetupList list) const {
    switch (list) {
        case SetupList::Resolution:
            return resolutions_.index;
        case SetupList::AspectRatio:
            return aspects_.index;
        case SetupList::Quality:
            return qualities_.index;
        case SetupList::Sampling:
            return samplings_.index;
    }
    throw std::invalid_argument("unknown set-up list");
}

void SetupChoices::select(SetupList list, int32_t index) {
    // Going through labels() covers all four lists with one check and also rejects an unknown
    // list, so the switch below needs no default. Before the first refresh the resolution list is
    // empty and refuses every index.
    if (index < 0 || index >= static_cast<int32_t>(labels(list).size())) {
        throw std::out_of_range("set-up list entry " + std::to_string(index) + " does not exist");
    }
    switch (list) {
        case SetupList::Resolution:
            resolutions_.index = index;
            break;
        case SetupList::AspectRatio:
            aspects_.index = index;
            break;
        case SetupList::Quality:
            qualities_.index = index;
            break;
        case SetupList::Sampling:
            samplings_.index = index;
            break;
    }
}

std::vector<Resolution> SetupChoices::listResolutions() const {
    if (!fullScreen_) return windowedResolutions();
    // Calling an empty std::function would throw, so a missing source counts as a display without
    // modes.
    const std::vector<DisplayMode> modes =
        fullScreenModes_ ? fullScreenModes_() : std::vector<DisplayMode>{};
    std::vector<Resolution> sizes;
    for (const DisplayMode& mode : modes) {
        // Modes that differ only in refresh rate (or depth) give one entry.
        const Resolution size{mode.width, mode.height};
        // Skipped modes leave no trace, and the sizes kept stay in the order in which the platform
        // first names them.
        if (mode.bitsPerPixel != 32 || mode.width <= 0 || mode.height <= 0) continue;
        if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) sizes.push_back(size);
    }
    // A display without any 32-bit mode still needs a size to ask for; the window asks for
    // full screen at one of these and the platform picks its closest mode.
    if (sizes.empty()) return windowedResolutions();
    return sizes;
}

bool SetupChoices::refreshResolutions() {
    // An empty optional equals neither true nor false, so the first call always gets past this
    // test.
    if (listedFullScreen_ == fullScreen_) return false;
    // Before the first build nothing is chosen yet: the starting size is looked for.
    const Resolution remembered = listedFullScreen_ ? resolutions_.selected() : startSize_;
    listedFullScreen_ = fullScreen_;

    resolutions_.values = listResolutions();
    resolutions_.labels.clear();
    for (Resolution r : resolutions_.values) resolutions_.labels.push_back(sizeLabel(r));

    // When the remembered size is not offered, the closest one (by |dw| + |dh|, the earlier on
    // a tie) is selected rather than an unrelated entry, so that the list always has a
    // selection and the next rebuild remembers a size the user would expect.
    int64_t best = std::numeric_limits<int64_t>::max();
    // The list is never empty here, so an index is always set. Going from 1920x1080 to the
    // windowed sizes, 1280x1024 is 640 + 56 = 696 away and 1600x1200 is 320 + 120 = 440, so the
    // latter is chosen. It is also what the next rebuild remembers; 1920x1080 is forgotten.
    for (int32_t i = 0; i < resolutions_.size(); ++i) {
        const Resolution r = resolutions_.values[i];
        const int64_t distance = std::llabs(int64_t{r.width} - remembered.width) +
                                 std::llabs(int64_t{r.height} - remembered.height);
        if (distance < best) {
            best = distance;
            resolutions_.index = i;
        }
    }
    return true;
}

void SetupChoices::finish(SetupOutcome outcome) {
    // The first outcome stands. A quit event arriving after the close event therefore cannot turn
    // a start into an exit.
    if (!outcome_) outcome_ = outcome;
}

void SetupChoices::writeBack(DisplaySettings& settings) const {
    // The index is -1 until the first refresh, and this names the cause instead of letting
    // selected() fail on its bounds check.
    if (resolutions_.index < 0) {
        throw std::logic_error("set-up choices written back before the resolution list");
    }
    settings.samples = samplings_.selected();
    settings.width = resolutions_.selected().width;
    settings.height = resolutions_.selected().height;
    settings.quality = qualities_.selected();
    settings.aspect = aspects_.selected();
    settings.fullScreen = fullScreen_;
    settings.msLinear = msLinear_;
}

// [SECTION] Command-line options

namespace {

// Folds only A to Z, independent of the locale; other bytes must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Plain decimal digits (no sign, no spaces), or nothing. Caps at nine digits so that
// the result never overflows; callers check their own ranges.
std::optional<int32_t> parseDigits(std::string_view text) {
    // Nine digits reach at most 999999999, below the int32_t limit of 2147483647. Leading zeros
    // count towards the nine.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int32_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

template <size_t N>
std::optional<int32_t> findLabel(const std::array<const char*, N>& labels, std::string_view text) {
    for (size_t i = 0; i < N; ++i) {
        if (equalsIgnoringCase(labels[i], text)) return static_cast<int32_t>(i);
    }
    return std::nullopt;
}

}  // namespace

// The views are copied into strings, so the exception can outlive the arguments it was made from.
OptionValueError::OptionValueError(std::string_view option, std::string_view value,
                                   std::string_view accepted)
    : std::invalid_argument(std::string(option) + ": invalid value \"" + std::string(value) +
                            "\"; expected " + std::string(accepted)),
      option_(option),
      value_(value) {}

// parseSizeOption refuses these words, so a caller that allows them has to ask here first.
bool isNativeSizeWord(std::string_view value) {
    return equalsIgnoringCase(value, "native") || equalsIgnoringCase(value, "desktop");
}

Resolution parseSizeOption(std::string_view value, std::string_view option) {
    // Splits at the first x only. In "1280x720x2" the second part is "720x2", which parseDigits
    // refuses.
    const size_t x = value.find_first_of("xX");
    if (x != std::string_view::npos) {
        const auto width = parseDigits(value.substr(0, x));
        const auto height = parseDigits(value.substr(x + 1));
        const auto valid = [](std::optional<int32_t> side) {
            return side && *side >= 1 && *side <= kMaxOptionSide;
        };
        if (valid(width) && valid(height)) return {*width, *height};
    }
    throw OptionValueError(option, value,
                           "WIDTHxHEIGHT with each side from 1 to " +
                               std::to_string(kMaxOptionSide) + " pixels (e.g. 1280x720)");
}

// The colon decides the form, so "16:" fails as a ratio and is not tried as a decimal. Zero terms
// are refused before the division.
float parseAspectOption(std::string_view value, std::string_view option) {
    // Beyond these the picture is a sliver; they also keep out zero, infinity and NaN.
    constexpr float kMin = 0.1f;
    constexpr float kMax = 10.0f;
    std::optional<float> aspect;
    if (const size_t colon = value.find(':'); colon != std::string_view::npos) {
        const auto w = parseDigits(value.substr(0, colon));
        const auto h = parseDigits(value.substr(colon + 1));
        if (w && h && *w > 0 && *h > 0) aspect = static_cast<float>(*w) / static_cast<float>(*h);
    } else if (!value.empty() && value.front() != '-') {
        float f = 0.0f;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), f);
        // The whole text must be used up: "1.6" passes, while "1.6a" and "1,6" stop early and are
        // refused. from_chars ignores the locale, so the decimal sign is a point everywhere.
        if (error == std::errc() && end == value.data() + value.size()) aspect = f;
    }
    if (aspect && *aspect >= kMin && *aspect <= kMax) return *aspect;
    throw OptionValueError(option, value,
                           "4:3, 5:4, 16:9, 16:10 or another WIDTH:HEIGHT, or a decimal "
                           "width / height from 0.1 to 10 (e.g. 1.6)");
}

int32_t parseQualityOption(std::string_view value, std::string_view option) {
    if (const auto i = findLabel(kQualityLabels, value)) return *i;
    // There is no lower bound to check, because parseDigits takes no sign and so never gives a
    // negative number.
    if (const auto n = parseDigits(value); n && *n <= 4) return *n;
    throw OptionValueError(option, value, "Poor, Low, Medium, High, Ultra or 0 to 4");
}

int32_t parseSamplesOption(std::string_view value, std::string_view option) {
    // The label's index is mapped to its count: "4x" is found at 2 and gives 4. A bare "2" matches
    // no label and is read as a number below.
    if (const auto i = findLabel(kSamplingLabels, value)) return kSamplingValues[*i];
    if (const auto n = parseDigits(value); n && (*n == 0 || *n == 2 || *n == 4)) return *n;
    throw OptionValueError(option, value, "0, 2 or 4 (or No, 2x, 4x)");
}

// An empty value matches neither list and throws, so a switch has to be spelled out.
bool parseSwitchOption(std::string_view value, std::string_view option) {
    for (const char* on : {"on", "true", "yes", "1"}) {
        if (equalsIgnoringCase(value, on)) return true;
    }
    for (const char* off : {"off", "false", "no", "0"}) {
        if (equalsIgnoringCase(value, off)) return false;
    }
    throw OptionValueError(option, value, "on or off (or true/false, yes/no, 1/0)");
}

}  // namespace qf
