/*
 * Keeps the focus changes its object is told of, in order, for comparison.
 */
#pragma once

#include <vector>

#include "platform/engine/component.h"

namespace Testing {

struct FocusRecorder : Platform::Component {
    void OnApplicationFocus(bool focused) override { changes.push_back(focused); }
    std::vector<bool> changes;
};

}  // namespace Testing
