// Filling the number templates the image holds for the menus.
#pragma once

#include <string>

namespace vtr {

// The template with its first number field ("%d", "%i" or "%u", optionally with a width such
// as "%2d") replaced by value and "%%" by "%". Any other '%' stays as it stands: the template
// comes from a file, so it is never handed to printf.
std::string fillNumber(const std::string& templ, int value);

}  // namespace vtr
