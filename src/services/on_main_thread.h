// Callbacks for a service that answers on a thread of its own.
#pragma once

#include <utility>

#include "platform/engine/main_thread.h"

namespace Patch {

/// Call this on the main thread. Any thread may call the result, which has `handler` run on the main thread,
/// in a later frame, with copies of the arguments.
template <typename Handler>
auto OnMainThread(Handler handler) {
    return [mainThread = Platform::GetMainThread(), handler = std::move(handler)](const auto&... arguments) {
        mainThread->Post([handler, arguments...] { handler(arguments...); });
    };
}

}  // namespace Patch
