/*
 * The label beside this component turns the click's position into a link index, and the id of that
 * link is opened as an address.
 */
#include "htmlrich/link_opener.h"

#include "platform/core/log.h"
#include "platform/engine/application.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/scene.h"
#include "platform/ui/advanced_label.h"

using namespace Platform;

namespace {

const bool registered = RegisterComponent<LinkOpener>("LinkOpener");

}  // namespace

void LinkOpener::OnPointerClick(const PointerEvent& event) {
    const auto label = Owner().GetComponent<AdvancedLabel>();
    if (!label) return Log::Error("LinkOpener: \"{}\" has no AdvancedLabel", Owner().name);
    // The camera only has to exist; the hit test takes nothing but the position.
    if (!GetScene().Find("UICamera")) return Log::Error("LinkOpener: the scene has no \"UICamera\"");

    const int index = label->FindLinkAt(event.position);
    if (index != -1) GetApplication().openUrl(label->Links()[index].id);
}
