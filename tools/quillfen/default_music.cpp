/*
 * Probes a fixed order of places, passing an error_code each time so that a failed lookup moves on
 * to the next place instead of throwing.
 */
#include "default_music.h"

#include <filesystem>
#include <system_error>

#include "playback/player_startup.h"

namespace qf::cli {

namespace fs = std::filesystem;

std::string defaultMusic() {
    std::error_code error;
    if (fs::exists(kDefaultMusicFile, error)) return kDefaultMusicFile;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        // From /opt/q/bin/tool, the first parent_path gives /opt/q/bin and the second /opt/q.
        const fs::path installed = program.parent_path().parent_path() / QF_INSTALLED_SOUNDTRACK;
        if (fs::is_regular_file(installed, error)) return installed.string();
    }
#ifdef QF_BUILT_SOUNDTRACK
    if (fs::is_regular_file(QF_BUILT_SOUNDTRACK, error)) return QF_BUILT_SOUNDTRACK;
#endif
    return kDefaultMusicFile;
}

}  // namespace qf::cli
