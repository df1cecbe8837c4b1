#pragma once

#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace hourlune::test {

// A parsed PocketBase filter expression ("status = 'approved' && (from = "x" || to = "x")").
// Evaluated against one record at a time through a resolver, so a filter that names the wrong
// field or value selects the wrong records, just as on the real server.
//
// Text in quotes is read the way current servers read it (Escapes::Current): backslash before
// either quote gives the quote, "\\" one backslash, \n \t \r control characters, any other
// backslash stays. Servers before 0.39.9 (Escapes::Legacy) only unescape the opening quote.
// "&&" binds tighter than "||". The "?" operator forms act like the plain ones (the fake has no
// multi-valued sources).
class Filter {
public:
    // Resolves a field identifier ("status", "from.name", "@request.auth.id") for the record
    // being tested; std::nullopt when the identifier is unknown.
    using Resolver = std::function<std::optional<QJsonValue>(const QString &identifier)>;

    struct Node;
    enum class Escapes { Current, Legacy };

    // An empty or blank text parses into a filter that matches everything.
    static Filter parse(const QString &text, Escapes escapes = Escapes::Current);

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    // Every field identifier the expression uses, in order of appearance.
    QStringList identifiers() const { return m_identifiers; }
    // Each field identifier with the operator it is compared by ("status", "?=").
    QList<QPair<QString, QString>> comparisons() const { return m_comparisons; }
    bool matches(const Resolver &resolve) const;

    // For a rule joined with another collection (its fields named `prefix` + field): what a
    // joined row must hold for the expression to be true, as alternatives, each a set of
    // (field, value text) the row must equal. Every other operand is resolved once through
    // `resolve`. An empty alternative means "true whatever the row". std::nullopt when joined
    // fields are compared in any other way (or with null/empty values), and the rows must then
    // be tried one by one.
    using Condition = QList<QPair<QString, QString>>;
    std::optional<QList<Condition>> joinConditions(const QString &prefix,
                                                   const Resolver &resolve) const;

private:
    std::shared_ptr<const Node> m_root;
    QString m_error;
    QStringList m_identifiers;
    QList<QPair<QString, QString>> m_comparisons;
};

// The text a value is compared by with "=" (numbers without a needless fraction, JSON compact).
QString comparisonText(const QJsonValue &value);

// SQL LIKE with '\' as escape character, case-insensitive for ASCII letters only.
bool sqlLike(const QString &text, const QString &pattern);

// What the server turns a "~" text operand into: plain "contains" unless the text holds an
// unescaped '%'.
QString containsPattern(const QString &value);

} // namespace hourlune::test
