#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace hourlune {

using FilterParams = std::vector<std::pair<QString, QString>>;

// A text value as a double-quoted filter string that reads the same on every server generation:
// backslashes and control characters are dropped (older servers keep "\\" as two characters and
// cannot end a string in a backslash; newer ones decode it), and a double quote becomes \".
// Nothing in the value can end the string early under either rule.
QString quoteFilterValue(const QString &value);

// A text value for the contains operator ("~"): quoted as above, with '%' and '_' escaped so
// that they are matched literally instead of as LIKE wildcards (a value holding a bare '%' is
// taken by the server as a raw pattern, and a lone "%" would match everything).
QString quoteContainsValue(const QString &value);

// Replaces every `{:name}` of `expr` whose name is in `params` with the quoted value, in one pass
// over the template (a bound value is never scanned for placeholders again). Unknown
// placeholders stay as written.
QString bindFilter(const QString &expr, const FilterParams &params);

} // namespace hourlune
