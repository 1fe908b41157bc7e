// The named properties that a label is drawn with. Main thread only.
#pragma once

#include <map>
#include <string_view>

#include "platform/ui/color.h"

namespace Platform {

class Material {
public:
    /// The same number for the same name, throughout the run.
    static int PropertyToId(std::string_view name);

    void SetColor(int id, Color value) { m_colors[id] = value; }
    void SetFloat(int id, float value) { m_floats[id] = value; }

    /// A property that was never set is transparent black, or 0.
    Color GetColor(int id) const { return m_colors.contains(id) ? m_colors.at(id) : Color{0, 0, 0, 0}; }
    float GetFloat(int id) const { return m_floats.contains(id) ? m_floats.at(id) : 0; }

private:
    std::map<int, Color> m_colors;
    std::map<int, float> m_floats;
};

}  // namespace Platform
