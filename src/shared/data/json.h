#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace hourlune {

// Deeper than anything the app stores or any service answers; deep enough text would overflow
// the stack when the parsed value is copied or compared, which recurses.
inline constexpr int kMaxJsonDepth = 100;

// The deepest nesting of arrays and objects in `text` (brackets inside strings do not count).
int jsonNestingDepth(std::string_view text);

// JSON read from outside or from storage. Throws Failure when nested deeper than
// kMaxJsonDepth, and nlohmann's parse_error when malformed.
nlohmann::ordered_json parseJson(std::string_view text);
// The same without exceptions: a discarded value (is_discarded()) for malformed or too deep text.
nlohmann::ordered_json parseJsonOrDiscarded(std::string_view text);

} // namespace hourlune
