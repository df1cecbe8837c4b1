/*
 * Reads JSON text while bounding how deep the resulting value can nest. Two of the parsers first
 * scan the raw brackets and refuse the whole text past the limit; the third drops too-deep
 * containers while parsing. A separate recursive walk measures a value already built.
 */
#include "shared/data/json.h"

#include "shared/errors/failure.h"

#include <nlohmann/json.hpp>

namespace hourlune {

int jsonNestingDepth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so the quote in \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            deepest = std::max(deepest, ++depth);
            break;
        case ']':
        case '}':
            // A stray closer must not push the count below zero: "]][[" still measures 2, not 0.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return deepest;
}

nlohmann::ordered_json parseJson(std::string_view text) {
    // Checked before parsing, so text both too deep and malformed throws Failure, not parse_error.
    if (jsonNestingDepth(text) > kMaxJsonDepth)
        throw Failure(QStringLiteral("JSON nested deeper than %1 levels").arg(kMaxJsonDepth));
    return nlohmann::ordered_json::parse(text);
}

nlohmann::ordered_json parseJsonOrDiscarded(std::string_view text) {
    if (jsonNestingDepth(text) > kMaxJsonDepth)
        return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    return nlohmann::ordered_json::parse(text, nullptr, false);
}

nlohmann::ordered_json parseJsonPruned(std::string_view text, int *pruned) {
    int left = 0;
    // The callback's depth is the number of containers around the one starting.
    const nlohmann::ordered_json::parser_callback_t keep =
        [&left](int depth, nlohmann::ordered_json::parse_event_t event, nlohmann::ordered_json &) {
            using Event = nlohmann::ordered_json::parse_event_t;
            // The outermost container starts at depth 0, so the 100th level arrives with 99 and
            // stays, while the 101st arrives with 100 and goes.
            if ((event == Event::object_start || event == Event::array_start) &&
                depth >= kMaxJsonDepth) {
                ++left;
                return false;
            }
            return true;
        };
    auto json = nlohmann::ordered_json::parse(text, keep, false);
    // Written for malformed text too.
    if (pruned)
        *pruned = left;
    return json;
}

int jsonValueDepth(const nlohmann::ordered_json &value) {
    if (!value.is_structured())
        return 0;
    // Values here are already bounded by kMaxJsonDepth, so recursion stays shallow.
    int deepest = 0;
    for (const auto &child : value)
        deepest = std::max(deepest, jsonValueDepth(child));
    // An empty container counts as 1, so [{"a": []}] gives 3.
    return deepest + 1;
}

} // namespace hourlune
