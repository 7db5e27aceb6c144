#include "huge_pages.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qf::cli {

namespace {

constexpr const char* kTunable = "glibc.malloc.hugetlb";

bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

}  // namespace

void restartWithHugePages() {
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    const std::string current = tunables ? tunables : "";
    if (current.find(kTunable) != std::string::npos || sanitized()) return;

    // The arguments as the kernel holds them: NUL-terminated, one after another.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string cmdline((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    if (cmdline.empty()) return;
    std::vector<char*> argv;
    std::string args = cmdline;
    for (size_t at = 0; at < args.size(); at = args.find('\0', at) + 1) argv.push_back(&args[at]);
    argv.push_back(nullptr);

    // The program's own path rather than /proc/self/exe, which would rename the process "exe".
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return;
    self[length] = '\0';

    const std::string value =
        current.empty() ? std::string(kTunable) + "=1" : current + ":" + kTunable + "=1";
    if (::setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0) return;
    std::fflush(nullptr);
    ::execv(self, argv.data());
    // Still here: run on with ordinary pages, and leave the environment as it was.
    if (tunables)
        ::setenv("GLIBC_TUNABLES", current.c_str(), 1);
    else
        ::unsetenv("GLIBC_TUNABLES");
}

}  // namespace qf::cli
