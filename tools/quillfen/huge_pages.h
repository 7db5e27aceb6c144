#pragma once

namespace qf::cli {

// Has glibc back large allocations with transparent huge pages, for the commands whose start-up
// is timed (play, bench). Start-up allocates and zero-fills a few hundred megabytes that are not
// ours to shrink (Mesa's textures and frame-buffers, LLVM's tables), and on a virtual machine
// a page fault per 4 KiB costs more than the zeroing itself: 2 MiB pages take a few hundred
// faults instead of tens of thousands. glibc reads the setting (the GLIBC_TUNABLES variable)
// only as a process starts, so this re-executes the program with it set, keeping the process
// and its start time. Returns at once, without restarting, when the variable already names the
// setting (glibc.malloc.hugetlb=0 turns it off), under a sanitizer's allocator, which ignores
// it, or when the restart fails. Call it first, before anything is printed or opened.
void restartWithHugePages();

}  // namespace qf::cli
