// quillfen eval for the spline family: the curve sampled at N evenly spaced parameters
// (--t A:B:N), printed as CSV (t,x,y,z) or, with --json, as a list of points.

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "eval_printers.h"
#include "spline/spline_operator.h"
#include "usage.h"

namespace qf::cli {

namespace {

constexpr long long kMaxSamples = 1000000;
constexpr const char* kDefaultSamples = "0:1:11";

struct Sampling {
    double from, to;
    int32_t count;
};

bool parseDouble(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(value);
}

Sampling parseSampling(const std::string& text) {
    const std::string fail =
        "--t wants A:B:N, N evenly spaced parameters from A to B (N from 1 "
        "to " +
        std::to_string(kMaxSamples) + "); got '" + text + "'";
    const size_t first = text.find(':');
    const size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos || text.find(':', second + 1) != std::string::npos) {
        throw UsageError(fail);
    }
    Sampling s{};
    if (!parseDouble(text.substr(0, first), s.from) ||
        !parseDouble(text.substr(first + 1, second - first - 1), s.to)) {
        throw UsageError(fail);
    }
    const std::string n = text.substr(second + 1);
    char* end = nullptr;
    errno = 0;
    const long long count = n.empty() ? 0 : std::strtoll(n.c_str(), &end, 10);
    if (n.empty() || errno != 0 || *end != '\0' || count < 1 || count > kMaxSamples) {
        throw UsageError(fail);
    }
    s.count = static_cast<int32_t>(count);
    return s;
}

// A number as JSON writes it; non-finite values as the strings jsonNumber uses.
std::string jsonFloat(float v) {
    if (!std::isfinite(v)) return std::isnan(v) ? "\"nan\"" : (v > 0 ? "\"inf\"" : "\"-inf\"");
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", v);
    return buffer;
}

}  // namespace

bool printSpline(Operator* op, EvalRequest& request) {
    SplineOperator* spline = asSpline(op);
    if (!spline) return false;
    const EvalOptions& options = request.options;
    const Sampling s = parseSampling(options.samples.empty() ? kDefaultSamples : options.samples);
    auto parameter = [&](int32_t i) {
        if (s.count == 1) return static_cast<float>(s.from);
        return static_cast<float>(s.from + (s.to - s.from) * i / (s.count - 1));
    };

    if (options.json) {
        // Streamed rather than built as one JSON value: a million points would take hundreds
        // of megabytes as a tree.
        request.result["samples"] = s.count;
        std::string head = request.result.dump();
        head.pop_back();  // the closing brace
        std::printf("%s,\"points\":[", head.c_str());
        for (int32_t i = 0; i < s.count; ++i) {
            const float t = parameter(i);
            const Vec3 p = spline->evaluate(t);
            std::printf("%s{\"t\":%s,\"x\":%s,\"y\":%s,\"z\":%s}", i ? "," : "",
                        jsonFloat(t).c_str(), jsonFloat(p.x).c_str(), jsonFloat(p.y).c_str(),
                        jsonFloat(p.z).c_str());
        }
        std::printf("]}\n");
        return true;
    }
    std::printf("t,x,y,z\n");
    for (int32_t i = 0; i < s.count; ++i) {
        const float t = parameter(i);
        const Vec3 p = spline->evaluate(t);
        std::printf("%.9g,%.9g,%.9g,%.9g\n", t, p.x, p.y, p.z);
    }
    return true;
}

}  // namespace qf::cli
