// What a file that should hold a path holds instead, told from its first bytes, so that an image
// or other binary file given to --path is refused by name rather than printed as bad path data.
#pragma once

#include <string>
#include <string_view>

namespace smeartrace::cli {

// "a PNG image", "an OpenEXR image", "a zip archive", ... for a file starting with a known
// signature; "binary data" for other bytes that are not text (a NUL or a control character
// other than white space); empty for text. `head` is the file's first bytes (a few hundred do).
std::string NonTextKind(std::string_view head);

}  // namespace smeartrace::cli
