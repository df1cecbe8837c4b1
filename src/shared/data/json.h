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
// Answers that carry other people's records: a value nested deeper than kMaxJsonDepth is left
// out (never built), so one deep field costs that field and not the whole answer. A discarded
// value for malformed text. `pruned`, when given, is set above 0 when anything was left out.
nlohmann::ordered_json parseJsonPruned(std::string_view text, int *pruned = nullptr);
// The deepest nesting of arrays and objects inside `value` (0 for a scalar).
int jsonValueDepth(const nlohmann::ordered_json &value);

} // namespace hourlune
