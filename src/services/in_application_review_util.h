// Asks the store to let the player rate the game. Main thread only.
#pragma once

#include "platform/engine/routine.h"
#include "services/callbacks.h"

namespace InApplicationReviewUtil {

/// Starts `OpenAndroidReview` on the global host.
void OpenReview(Patch::ReviewCallback callback);

/// After a failure, `callback` gets the name of the store's error code. Success does not mean that a form was
/// shown: the store decides that.
Platform::Routine OpenAndroidReview(Patch::ReviewCallback callback);

}  // namespace InApplicationReviewUtil
