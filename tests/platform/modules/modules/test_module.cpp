#include <stdexcept>
#include <utility>

#include "platform/engine/component_registry.h"
#include "platform/engine/scene_object.h"
#include "platform/modules/module_entry.h"

void NotInThisLauncher();

namespace {

class Stamp : public Platform::Component {
    void Update() override { Owner().tag = VARIANT; }
};

}  // namespace

#ifdef NO_ENTRY
const bool registered = Platform::RegisterComponent<Stamp>("Stamp");
#else
void OrviModuleEntry() {
    Platform::RegisterComponent<Stamp>("Stamp");
#ifdef FAILS_ONCE
    static bool first = true;
    if (std::exchange(first, false)) throw std::runtime_error("not yet");
#endif
#ifdef UNRESOLVED
    NotInThisLauncher();
#endif
}
#endif
