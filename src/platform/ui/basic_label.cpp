/*
 * Turns laid-out text into corner points, four for each source character. `Vertices` asks for the
 * layout, and a rebuild runs `OnPopulateMesh`, which lays the text out and gets a rectangle for
 * each character from `CellOf`. Tags have no cell of their own and borrow an edge from a
 * neighbour.
 */
#include "platform/ui/basic_label.h"

#include "platform/engine/component_registry.h"

namespace Platform {
namespace {

const bool registered = RegisterComponent<BasicLabel>("BasicLabel");

Rect CellOf(const RichText::SourceCharacter& character, const std::vector<Rect>& cells) {
    using Role = RichText::SourceCharacter::Role;
    const std::size_t position = character.position;
    // Text without a shown character has no neighbour to borrow from, and the indexing below needs
    // at least one cell.
    if (cells.empty()) return {};
    if (character.role == Role::Shown) return cells[position];
    // With two cells, a tag at position 2 takes the right edge of cell 1. At position 1, an
    // opening tag takes the left edge of cell 1, a closing tag the right edge of cell 0.
    const bool followsText = position == cells.size() || (character.role == Role::ClosingTag && position > 0);
    const Rect& neighbour = cells[followsText ? position - 1 : position];
    return {followsText ? neighbour.Right() : neighbour.x, neighbour.y, 0, neighbour.height};
}

}  // namespace

const std::vector<Vector2>& BasicLabel::Vertices() {
    // Called for its effect: a rebuild refills `m_vertices`.
    Layout();
    return m_vertices;
}

void BasicLabel::OnPopulateMesh(std::vector<Vector2>& vertices) {
    const TextLayout& layout = BuildLayout(MarkupDialect::Basic);
    const std::vector<Rect> cells = layout.Cells();
    vertices.clear();
    for (const auto& character : layout.Content().source) {
        const Rect cell = CellOf(character, cells);
        vertices.insert(vertices.end(), {{cell.x, cell.y},
                                         {cell.Right(), cell.y},
                                         {cell.Right(), cell.Bottom()},
                                         {cell.x, cell.Bottom()}});
    }
}

}  // namespace Platform
