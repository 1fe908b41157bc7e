// The label for the basic markup dialect, which tells where each of its characters lies. Main thread only.
#pragma once

#include <vector>

#include "platform/ui/label.h"

namespace Platform {

class BasicLabel : public Label {
public:
    /// Rebuilds the geometry first if need be; see `OnPopulateMesh`.
    const std::vector<Vector2>& Vertices();

protected:
    /// Lays out `m_text`, which an override may swap for the length of the call, and fills `vertices` with
    /// four local points for each of its characters as `TakeCodePoint` counts them, markup included: top
    /// left, top right, bottom right, bottom left. The characters of a line share their top and bottom.
    /// Those of an opening tag have no width and lie at the left edge of the next character shown; those
    /// of a closing tag at the right edge of the previous one.
    virtual void OnPopulateMesh(std::vector<Vector2>& vertices);

private:
    void Rebuild() final { OnPopulateMesh(m_vertices); }

    std::vector<Vector2> m_vertices;
};

}  // namespace Platform
