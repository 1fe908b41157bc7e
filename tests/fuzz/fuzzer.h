// What the fuzzers share. A finding is a sanitizer's report, a hang, a failed `Check`, or an exception that
// leaves `Fuzz`, so a fuzzer catches only the types that the code under test documents.
#pragma once

#include "platform/core/bytes.h"

/// Each fuzzer defines it. The log is discarded.
void Fuzz(Platform::ByteView input);

void Check(bool holds, const char* invariant);
