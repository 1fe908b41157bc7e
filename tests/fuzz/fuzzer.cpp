/*
 * Connects libFuzzer to the `Fuzz` that is linked in, and turns a broken invariant into a crash.
 */
#include "fuzz/fuzzer.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/log.h"

using namespace Platform;

void Check(bool holds, const char* invariant) {
    if (holds) return;
    std::fprintf(stderr, "ERROR: it does not hold that %s\n", invariant);
    // Unlike an exception, this cannot be swallowed by a fuzzer's catch.
    std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Log::SetSink([](Log::Level, std::string_view) {});
    Fuzz({data, size});
    return 0;
}
