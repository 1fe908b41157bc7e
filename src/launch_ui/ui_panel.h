// The component on the root object of a panel; see `UIBase`. Main thread only.
#pragma once

#include <cstdint>

#include "platform/engine/component.h"

namespace Patch {

class UIPanel : public Platform::Component {
public:
    /// Sets the layer and enables the component.
    void Init(std::int32_t layer);

    /// The layer orders nothing. Each change of it makes the panel fill the UI root as its last child, or,
    /// without a UI manager that has one, moves it to the top level of the scene.
    std::int32_t panelLayer() const { return m_currentLayer; }
    void setPanelLayer(std::int32_t layer);

    /// Active, with a scale other than zero. Setting it to false deactivates the object.
    bool visible() const;
    void setVisible(bool value);
    /// The same as `visible`, so true means shown. Setting it to false makes the scale zero and leaves the
    /// object active.
    bool hide() const { return visible(); }
    void setHide(bool value);

    virtual void HideUI();
    virtual void ShowUI();

private:
    void SetParent();

    std::int32_t m_currentLayer = -1;
};

}  // namespace Patch
