#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace hourlune {

using FilterParams = std::vector<std::pair<QString, QString>>;

// A text value as a quoted filter string: backslash and double quote escaped, LF/CR/TAB as
// \n \r \t; everything else verbatim. Nothing in the value can end the string early.
QString quoteFilterValue(const QString &value);

// Replaces every `{:name}` of `expr` whose name is in `params` with the quoted value, in one pass
// over the template (a bound value is never scanned for placeholders again). Unknown
// placeholders stay as written.
QString bindFilter(const QString &expr, const FilterParams &params);

} // namespace hourlune
