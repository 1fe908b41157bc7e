// What the converter throws for HTML that it cannot convert. It catches none of these itself.
#pragma once

#include <stdexcept>

namespace HtmlRich {

struct HtmlError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace HtmlRich
