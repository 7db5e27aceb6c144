// Leaks the sanitizer build should not report for the set-up tests, compiled into the test
// binary so that every way of running it (ctest or by hand) uses them.
//
// SDL's video start connects to D-Bus (screen saver, input methods); libdbus keeps that
// global state until dbus_shutdown, which SDL calls only from SDL_Quit and only when asked
// to. The dialog must not call SDL_Quit (the show's window uses SDL after it), so the
// state lives until the process ends. Only allocations made inside libdbus are matched.

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
