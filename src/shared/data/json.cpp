/*
 * Guards JSON parsing with a non-recursive scan of the nesting depth before the parser builds
 * anything. Depth 100 passes and 101 is refused, by exception or by a discarded value depending on
 * the function.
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
            // Skips the escaped character, so in "\"[" the inner quote does not end the string and
            // the bracket is not counted.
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
            // Unmatched closers stay at 0: "]][[" gives 2, where a count gone negative would hide
            // the later nesting.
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
    if (jsonNestingDepth(text) > kMaxJsonDepth)
        throw Failure(QStringLiteral("JSON nested deeper than %1 levels").arg(kMaxJsonDepth));
    return nlohmann::ordered_json::parse(text);
}

nlohmann::ordered_json parseJsonOrDiscarded(std::string_view text) {
    if (jsonNestingDepth(text) > kMaxJsonDepth)
        return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    return nlohmann::ordered_json::parse(text, nullptr, false);
}

} // namespace hourlune
