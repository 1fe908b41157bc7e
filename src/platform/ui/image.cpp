/*
 * Turns the image's fields into one box to draw and, for a darkened picture, a second, black box
 * over it.
 */
#include "platform/ui/image.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/template_fields.h"

namespace Platform {
namespace {

const bool registered = RegisterComponent<Image>("Image");

}  // namespace

void Image::SetPicture(std::shared_ptr<const Picture> picture) {
    // Asked before the move, which leaves `picture` empty.
    m_pictureIsOpaque = picture && picture->IsOpaque();
    m_picture = std::move(picture);
}

void Image::Draw(const Placement& placement, std::vector<DrawItem>& items) {
    BoxShape box{.rect = placement.LocalRect(),
                 .color = color * tint,
                 .horizontal = horizontal,
                 .cornerRadius = cornerRadius,
                 .picture = m_picture,
                 .pictureIsOpaque = m_pictureIsOpaque};
    // The last factor is white but for its alpha, so only the alpha of `color` carries over: with
    // an opaque tint, an end alpha of 0.5 and a colour faded to 0.5 give 0.25.
    if (gradientEnd) box.gradientEnd = *gradientEnd * tint * Color{.a = color.a};
    items.push_back({box, placement});

    // A picture's own colours cannot be multiplied, so it is darkened by as much instead.
    if (m_picture && tint.g < 1) {
        // Green stands for the whole tint: at 0.8, black with alpha 0.2 leaves 80 percent of an
        // opaque picture's light. The box's alpha makes the shade fade along with the picture.
        const Color shade{0, 0, 0, (1 - tint.g) * box.color.a};
        items.push_back(
            {BoxShape{.rect = box.rect, .color = shade, .cornerRadius = cornerRadius}, placement});
    }
}

void Image::Bind(TemplateFields& fields) {
    Graphic::Bind(fields);
    fields.Read("gradientEnd", gradientEnd);
    fields.Read("horizontal", horizontal);
    fields.Read("cornerRadius", cornerRadius);
    fields.Read("raycastTarget", raycastTarget);
    const auto png = fields.ReadAsset("picture");
    try {
        if (png) SetPicture(std::make_shared<Picture>(Picture::DecodePng(*png)));
    } catch (const std::runtime_error& error) {
        // Thrown again so that the error names the field.
        throw JsonError(fmt::format("\"picture\": {}", error.what()));
    }
}

}  // namespace Platform
