/*
 * Ends a run on SIGINT, SIGTERM or SIGHUP without working inside a signal handler. The three
 * signals are blocked, and one detached thread collects them with sigwait, then either runs the
 * action set for the first signal or ends the process. The child list and the action are shared
 * between threads under one mutex. Blocking must come before other threads start, since a thread
 * inherits its creator's mask.
 */
#include "interrupts.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "atomic_file.h"

namespace qf::cli {

namespace {

struct Interrupts {
    std::mutex lock;  // children, and the action
    std::set<pid_t> children;
    std::function<void(int)> action;
};

Interrupts& interrupts() {
    static Interrupts* state = new Interrupts;  // never destroyed: the signal thread outlives main
    return *state;
}

sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, s);
    return set;
}

// Leaves through _exit, so no destructor or atexit handler runs while other threads are still
// working. SIGINT, number 2, gives status 130.
[[noreturn]] void endNow(int signal) {
    Interrupts& state = interrupts();
    state.lock.lock();  // kept: no child may be started any more
    for (pid_t pid : state.children) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    files::removeTemporaryFilesForExit();
    const char* name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
    char message[64];
    const int n = std::snprintf(message, sizeof message, "\nquillfen: stopped by %s\n", name);
    if (n > 0) (void)!::write(STDERR_FILENO, message, static_cast<size_t>(n));
    ::_exit(128 + signal);
}

void waitForSignals() {
    const sigset_t set = endingSignals();
    for (bool first = true;; first = false) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0) continue;
        // Copied under the lock but called after its release, so an action may itself call
        // setInterruptAction or forgetChild without deadlock.
        std::function<void(int)> action;
        {
            const std::lock_guard<std::mutex> hold(interrupts().lock);
            action = interrupts().action;
        }
        if (first && action) {
            action(signal);
            continue;
        }
        endNow(signal);
    }
}

}  // namespace

void startInterruptHandling() {
    const sigset_t set = endingSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(waitForSignals).detach();
}

void setInterruptAction(std::function<void(int)> action) {
    const std::lock_guard<std::mutex> hold(interrupts().lock);
    interrupts().action = std::move(action);
}

pid_t spawnWatched(const std::function<pid_t()>& start) {
    Interrupts& state = interrupts();
    const std::lock_guard<std::mutex> hold(state.lock);
    const pid_t pid = start();
    state.children.insert(pid);
    return pid;
}

// Meant for a child already reaped: its pid may be reused, and endNow kills whatever is still
// listed.
void forgetChild(pid_t pid) {
    const std::lock_guard<std::mutex> hold(interrupts().lock);
    interrupts().children.erase(pid);
}

void resetSignalsForChild(posix_spawnattr_t& attributes) {
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    short flags = 0;
    // The caller's own flags are kept; without the two bits added here, posix_spawn would ignore
    // the mask and the defaults set above.
    posix_spawnattr_getflags(&attributes, &flags);
    posix_spawnattr_setflags(
        &attributes, static_cast<short>(flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
}

}  // namespace qf::cli
