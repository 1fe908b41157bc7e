// Reading CBOR that may come from outside. Any thread.
#pragma once

#include "platform/core/bytes.h"
#include "platform/core/json_fwd.h"

namespace KCPNetwork {

/// Removes one value from the front of `bytes`. Throws `JsonError` for a malformed one, for tags and
/// indefinite lengths, and for nesting deep enough to endanger the stack.
Platform::Json TakeCbor(Platform::ByteView& bytes);

}  // namespace KCPNetwork
