// The filter binder against the loopback server's filter parser, under the escaping of current
// servers and of servers before 0.39.9.
// Property: a bound value reads back as one literal, under both rules and wherever it stands in
// the template; a template's own text is never read inside a value. The literal is the input
// itself, except that the binder drops what no single form carries on both server generations
// (backslashes and control characters). A value may also be refused with a Failure.
#include "features/user/data/client/filter.h"
#include "filter.h" // the loopback server's parser
#include "shared/errors/failure.h"
#include "support/fuzz_support.h"

#include <QJsonValue>

using namespace hourlune;
using test::Filter;

namespace {
// The value as the binder documents it reaches the server.
QString carried(const QString &value) {
    QString out;
    for (const QChar c : value) {
        if (c != QLatin1Char('\\') && c.unicode() >= 0x20 && c.unicode() != 0x7f)
            out += c;
    }
    return out;
}

const char *ruleName(Filter::Escapes escapes) {
    return escapes == Filter::Escapes::Current ? "current" : "legacy";
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QList<QByteArray> parts = fuzz::pieces(data, size);
    while (parts.size() < 2)
        parts.append(QByteArray());
    const QString input = QString::fromUtf8(parts[0]);
    const QString otherInput = QString::fromUtf8(parts[1]);
    const QString value = carried(input);
    const QString other = carried(otherInput);
    const QString different = value + QStringLiteral("x");

    const FilterParams params{{QStringLiteral("v"), input}, {QStringLiteral("w"), otherInput}};
    for (const Filter::Escapes escapes : {Filter::Escapes::Current, Filter::Escapes::Legacy}) {
        for (const QString &expr : {QStringLiteral("name = {:v}"),
                                    QStringLiteral("(owner = {:w} && name = {:v}) || id = \"-\""),
                                    QStringLiteral("name = {:v} && owner = {:w}")}) {
            QString bound;
            try {
                bound = bindFilter(expr, params);
            } catch (const Failure &) {
                continue; // a value the filter syntax cannot carry is refused, never garbled
            }
            const Filter filter = Filter::parse(bound, escapes);
            const QString detail = QStringLiteral("%1 rule: %2\nvalue: %3")
                                       .arg(QLatin1String(ruleName(escapes)), bound, value);
            fuzz::check(filter.isValid(), "the bound filter parses",
                        detail + QStringLiteral("\n") + filter.error());
            QStringList expected{QStringLiteral("name")};
            if (expr.contains(QLatin1String("owner")))
                expected.append(QStringLiteral("owner"));
            if (expr.contains(QLatin1String("id =")))
                expected.append(QStringLiteral("id"));
            QStringList seen = filter.identifiers();
            seen.sort();
            expected.sort();
            fuzz::check(seen == expected, "the values add no field",
                        detail + QStringLiteral("\nfields: ") + seen.join(QLatin1Char(',')));
            const auto record = [&](const QString &name) {
                return [&, name](const QString &field) -> std::optional<QJsonValue> {
                    if (field == QLatin1String("name"))
                        return QJsonValue(name);
                    if (field == QLatin1String("owner"))
                        return QJsonValue(other);
                    if (field == QLatin1String("id"))
                        return QJsonValue(QStringLiteral("record"));
                    return std::nullopt;
                };
            };
            fuzz::check(filter.matches(record(value)), "the value reads back equal", detail);
            fuzz::check(!filter.matches(record(different)), "the value reads back as itself",
                        detail);
        }
    }
    return 0;
}
