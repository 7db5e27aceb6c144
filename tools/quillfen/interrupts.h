#pragma once

// What SIGINT, SIGTERM and SIGHUP do to a run. The signals are taken by a thread of their own
// (blocked everywhere else), so the clean-up runs as ordinary code: programs the run started are
// killed, temporary files removed, and the process ends with 128 + the signal's number. A
// second signal always ends the run that way at once.

#include <spawn.h>
#include <sys/types.h>

#include <functional>

namespace qf::cli {

// First thing in main: blocks the signals in this thread and every thread started later, and
// starts the thread that waits for them.
void startInterruptHandling();

// Replaces what the first signal does (play ends as Escape ends it); the action runs on the
// signal thread.
void setInterruptAction(std::function<void(int signal)> action);

// A child process that an interrupt must kill (SIGKILL) and reap before the temporary files go.
// Starting it and listing it happen under one lock, so no interrupt falls between them:
// spawnWatched runs start (which returns the pid, or throws) under that lock.
pid_t spawnWatched(const std::function<pid_t()>& start);
void forgetChild(pid_t pid);

// For posix_spawn: the child gets the default handling of these signals and of SIGPIPE, and no
// blocked signals (otherwise it would inherit the signal thread's mask and ignored SIGPIPE).
void resetSignalsForChild(posix_spawnattr_t& attributes);

}  // namespace qf::cli
