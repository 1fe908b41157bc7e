// Part of every program that is built with sanitizers. It excuses system libraries only.
// NOLINTBEGIN(bugprone-reserved-identifier): the sanitizers' names

/// Fontconfig keeps its configuration until the process ends, linked by offsets that look like no pointer.
/// D-Bus loses a buffer when SDL, opening a window, looks for a session bus on a machine without one.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}

/// A program's standard error stays its own when nothing but the above has leaked.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

/// Pango looks for fonts on threads of its own, under GLib's locks, which ThreadSanitizer cannot see.
/// Nor can it see the guards of the statics inside the test servers' HTTP library.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libfontconfig.so\n"
           "called_from_lib:libglib-2.0.so\n"
           "called_from_lib:libpangoft2-1.0.so\n"
           "race:libcpp-httplib.so\n";
}

// NOLINTEND(bugprone-reserved-identifier)
