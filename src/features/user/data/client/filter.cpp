/*
 * Turns text values into quoted filter strings and puts them into filter templates. bindFilter()
 * walks a template once and passes each known value through quoteFilterValue();
 * quoteContainsValue() stands apart, for values that are matched as part of a text.
 */
#include "features/user/data/client/filter.h"

namespace hourlune {

QString quoteFilterValue(const QString &value) {
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('"');
    // For example, the value a\b"c comes out as "ab\"c": the backslash goes, the inner quote is
    // escaped.
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            continue;
        if (c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString quoteContainsValue(const QString &value) {
    QString escaped;
    escaped.reserve(value.size());
    // For example, 5%_x becomes 5\%\_x here, and the second loop then adds the outer quotes.
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            continue; // dropped here already, so it cannot pair with what follows
        // "\%" reads as these two characters under both escaping rules of the server.
        if (c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    // quoteFilterValue would drop the escapes just added: quote by hand.
    QString out;
    out.reserve(escaped.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : escaped) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            continue;
        if (c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString bindFilter(const QString &expr, const FilterParams &params) {
    QString out;
    out.reserve(expr.size());
    qsizetype i = 0;
    while (i < expr.size()) {
        if (expr.at(i) == QLatin1Char('{') && i + 1 < expr.size() &&
            expr.at(i + 1) == QLatin1Char(':')) {
            // Without a closing brace indexOf() gives -1, and the "{" is copied like other text.
            const qsizetype close = expr.indexOf(QLatin1Char('}'), i + 2);
            if (close > 0) {
                const QString name = expr.mid(i + 2, close - i - 2);
                const auto it = std::find_if(params.begin(), params.end(), [&](const auto &param) {
                    return param.first == name;
                });
                if (it != params.end()) {
                    out += quoteFilterValue(it->second);
                    // Continues behind the placeholder in the template, so a value that itself
                    // contains {:name} is left as it is.
                    i = close + 1;
                    continue;
                }
            }
        }
        out += expr.at(i);
        ++i;
    }
    return out;
}

} // namespace hourlune
