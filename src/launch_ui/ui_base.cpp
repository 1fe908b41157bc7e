/*
 * Loads a UI panel from a template, shows, hides and destroys it, and reads numbers and child
 * objects for it. InitInstance must succeed before PushUI does anything. The hooks run around
 * these steps: OnShow and Register on showing, UnRegister and OnClose on hiding. Dispose forgets
 * the panel, so InitInstance can load it anew.
 */
#include "launch_ui/ui_base.h"

#include <locale>

#include "extend/app_utils.h"
#include "extend/asset_res_mgr.h"
#include "platform/core/log.h"
#include "platform/core/text.h"

using namespace Platform;

namespace Patch {
namespace {

std::locale DeviceLocale() {
    try {
        return std::locale("");
    } catch (const std::runtime_error&) {
        return std::locale::classic();  // the environment names one that is not installed
    }
}

/// `text` with a point for its decimal sign, and without the group separators of its whole part.
std::string InPlainNotation(std::string_view text) {
    // Read once; a later change of the device's locale is not noticed.
    static const std::locale locale = DeviceLocale();
    const auto& signs = std::use_facet<std::numpunct<char>>(locale);
    std::string plain;
    bool inWholePart = true;
    for (const char character : text) {
        const bool followsDigit = !plain.empty() && plain.back() >= '0' && plain.back() <= '9';
        // Where the point groups and the comma is the decimal sign, "1.234,5" becomes "1234.5". A
        // separator that follows no digit, or comes after the whole part, is kept, so that it can
        // make the parse fail.
        if (inWholePart && followsDigit && character == signs.thousands_sep()) continue;
        const bool isDecimalSign = character == signs.decimal_point();
        if (isDecimalSign || character == 'e' || character == 'E') inWholePart = false;
        plain += isDecimalSign ? '.' : character;
    }
    return plain;
}

}  // namespace

Handle<UIPanel> UIBase::InitInstance(const std::string& name, std::int32_t layer) {
    // A panel that exists is returned as it is, and the new name and layer are ignored.
    if (m_instance) return m_instance;
    const auto object = Load(name);
    if (!object) {
        Log::Error("{} <UIBase> can not find !!!!", name);
        return nullptr;
    }
    object->name = name;
    m_instance = &object->AddComponent<UIPanel>();
    m_instance->Init(layer);
    // Called once the panel is stored and has its layer, so the hook can use both.
    OnResourceInited();
    return m_instance;
}

Handle<SceneObject> UIBase::Load(std::string_view name) {
    const auto resources = AppUtils::GetGlobalHost().Owner().GetComponent<AssetRes::AssetResMgr>();
    return resources ? resources->Instantiate(GetUITemplatePath(name)) : nullptr;
}

std::string UIBase::GetUITemplatePath(std::string_view uiName) {
    return ToLower(FileNameWithoutExtension(uiName));
}

void UIBase::PushUI(std::int32_t layer, const std::any& param) {
    if (!m_instance) return;
    m_instance->ShowUI();
    m_instance->setPanelLayer(layer);
    OnShow(param);
    Register();
}

void UIBase::PopUI() {
    if (m_instance) m_instance->HideUI();
}

// PopUI only hides the panel. This also ends the registration and runs OnClose, even when there is
// no panel.
void UIBase::HideUI() {
    PopUI();
    UnRegister();
    OnClose();
}

void UIBase::Dispose() {
    const auto object = GetSceneObject();
    if (!object) return;
    // The hook runs while the object still exists. Without an object nothing runs at all, and
    // OnClose is not called here.
    OnDispose();
    UnRegister();
    object->Destroy();
    m_instance = nullptr;
}

std::int32_t UIBase::GetInt(std::string_view v) {
    // Text that is no number gives 0, which a caller cannot tell from a real 0.
    return ParseInteger<std::int32_t>(v).value_or(0);
}

std::int64_t UIBase::GetLong(std::string_view v) {
    return ParseInteger<std::int64_t>(v).value_or(0);
}

float UIBase::GetFloat(std::string_view v) {
    v = Trim(v);
    // std::from_chars accepts no leading plus. "+-5" keeps its plus, so it fails and gives 0
    // instead of -5.
    if (v.starts_with('+') && !v.starts_with("+-")) v.remove_prefix(1);
    const std::string plain = InPlainNotation(v);
    const char* const end = plain.data() + plain.size();
    float value = 0;
    // The whole text must be used up, so "12abc" gives 0. A number too large for a float, such as
    // "1e99", leaves `value` at its initial 0.
    return std::from_chars(plain.data(), end, value).ptr == end ? value : 0;
}

Handle<SceneObject> UIBase::GetSceneObjectByName(std::string_view name, ObjectHandle sceneObject) {
    if (!sceneObject) return nullptr;
    if (auto found = sceneObject->Find(name)) return found;
    // When "a/b" is not found as a path, "b" alone is sought in the whole subtree, so the result
    // may lie under a parent other than "a".
    if (const auto slash = name.rfind('/'); slash != name.npos)
        return GetSceneObjectByName(name.substr(slash + 1), sceneObject);
    for (const auto& child : sceneObject->Children()) {
        if (auto found = GetSceneObjectByName(name, child)) return found;
    }
    return nullptr;
}

}  // namespace Patch
