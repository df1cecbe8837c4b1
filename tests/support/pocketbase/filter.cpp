/*
 * Turns filter text into a tree once and then tells, for one set of field values at a time,
 * whether it holds. The lexer makes a token list ending in End, and a recursive-descent parser
 * builds immutable shared nodes from it; field names stay unresolved until matches() or
 * joinConditions() is called with a resolver. Comparison imitates SQLite: null, numbers and text
 * follow separate rules, and LIKE has its own matcher. joinConditions() walks the same tree to
 * reduce it to plain equalities on joined fields, and gives up when it cannot.
 */
#include "filter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <vector>

namespace hourlune::test {

namespace {

// One side of a comparison. For Field, text is the identifier still to be resolved; for Text it is
// the unescaped literal. Number fills both text and number, but evaluation reads only number.
struct Operand {
    enum Kind { Field, Text, Number, Null, True, False };
    Kind kind = Null;
    QString text;
    double number = 0;
};

enum class Join { And, Or };

} // namespace

// A tree node: Compare uses left, op and right, Combine uses join, a and b, and the other group
// stays at its defaults. Children are pointers to const, so subtrees can be shared without one
// user changing them for another.
struct Filter::Node {
    enum Kind { Compare, Combine };
    Kind kind = Compare;
    // Compare
    Operand left;
    // Kept as written, including a leading "?", which compare() strips.
    QString op;
    Operand right;
    // Combine
    Join join = Join::And;
    std::shared_ptr<const Node> a;
    std::shared_ptr<const Node> b;
};

namespace {

struct Token {
    enum Kind { LParen, RParen, AndAnd, OrOr, Op, Value, End };
    Kind kind = End;
    QString op;
    Operand value;
};

// Longer operators stand before their own prefixes because readOperator() takes the first hit:
// with ">" ahead of ">=", the text ">= 5" would give ">" and then fail on the "=".
const QStringList kOperators = {
    "?!~", "?!=", "?>=", "?<=", "!=", "!~", ">=", "<=", "?=", "?~", "?>", "?<", "=", "~", ">", "<"};

// Splits filter text into tokens in one forward pass. It is good for a single tokenize() call,
// since the position and the error are not reset, and it must not outlive the text, which it holds
// by reference.
class Lexer {
public:
    Lexer(const QString &text, Filter::Escapes escapes)
        : m_text(text)
        , m_escapes(escapes) {}

    // Returns false and sets error on a lexical fault.
    bool tokenize(std::vector<Token> &out, QString &error) {
        while (true) {
            skipBlanks();
            if (!m_error.isEmpty())
                break;
            // The closing End token is what lets the parser look at the current token without a
            // bounds check. It is added only on success; after a fault the list is partial and
            // must not be parsed.
            if (m_pos >= m_text.size()) {
                out.push_back({Token::End, {}, {}});
                return true;
            }
            const QChar c = m_text[m_pos];
            if (c == '(') {
                out.push_back({Token::LParen, {}, {}});
                ++m_pos;
            } else if (c == ')') {
                out.push_back({Token::RParen, {}, {}});
                ++m_pos;
            } else if (m_text.mid(m_pos, 2) == "&&") {
                out.push_back({Token::AndAnd, {}, {}});
                m_pos += 2;
            } else if (m_text.mid(m_pos, 2) == "||") {
                out.push_back({Token::OrOr, {}, {}});
                m_pos += 2;
            } else if (c == '\'' || c == '"') {
                Token t{Token::Value, {}, {}};
                t.value.kind = Operand::Text;
                if (!readQuoted(t.value.text))
                    break;
                out.push_back(t);
            } else if (c.isDigit() ||
                       (c == '-' && m_pos + 1 < m_text.size() && m_text[m_pos + 1].isDigit())) {
                // A minus sign belongs to the number only when a digit follows directly. There is
                // no arithmetic, so in "a - 1" the lone "-" ends as an unexpected character.
                Token t{Token::Value, {}, {}};
                if (!readNumber(t.value))
                    break;
                out.push_back(t);
            } else if (c.isLetter() || c == '_' || c == '@' || c == '#') {
                out.push_back(readIdentifier());
            } else if (const QString op = readOperator(); !op.isEmpty()) {
                out.push_back({Token::Op, op, {}});
            } else {
                m_error = QStringLiteral("unexpected character '%1' at %2").arg(c).arg(m_pos);
                break;
            }
        }
        error = m_error;
        return false;
    }

private:
    // Moves past spaces, tabs, newlines and "//" comments. It can set m_error, so the caller has
    // to check that before reading on.
    void skipBlanks() {
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (c == ' ' || c == '\t' || c == '\n') {
                ++m_pos;
            } else if (c == '\r') {
                // A carriage return between tokens is an error, so "a = 1\r\n" does not parse.
                // Inside quotes it is accepted as ordinary text.
                m_error = QStringLiteral("carriage return at %1").arg(m_pos);
                return;
            } else if (m_text.mid(m_pos, 2) == "//") {
                // Stops at the newline, which the outer loop then skips; a comment on the last
                // line simply ends with the text.
                while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                    ++m_pos;
            } else {
                return;
            }
        }
    }

    // Reads from the opening quote to the next unescaped quote of the same kind, so the other kind
    // can appear bare: "it's" needs no escape. Appends the unescaped text to out and leaves the
    // position after the closing quote.
    bool readQuoted(QString &out) {
        const QChar quote = m_text[m_pos++];
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos++];
            if (c == quote)
                return true;
            // A backslash as the very last character has nothing to escape. It is kept as text,
            // and the loop then ends in the unterminated error.
            if (c != '\\' || m_pos >= m_text.size()) {
                out += c;
                continue;
            }
            const QChar next = m_text[m_pos];
            if (m_escapes == Filter::Escapes::Legacy) {
                // Only the opening quote is escaped; the backslash stays otherwise.
                if (next == quote)
                    ++m_pos;
                out += next == quote ? next : c;
            } else if (next == '\'' || next == '"' || next == '\\') {
                out += next;
                ++m_pos;
            } else if (next == 'n') {
                out += '\n';
                ++m_pos;
            } else if (next == 't') {
                out += '\t';
                ++m_pos;
            } else if (next == 'r') {
                out += '\r';
                ++m_pos;
            } else {
                out += c; // any other escape keeps its backslash
            }
        }
        m_error = QStringLiteral("unterminated quoted text");
        return false;
    }

    // Accepts an optional minus, digits and at most one dot, with no exponent. "-3.5" is a number,
    // while "1.2.3" fails at the second dot and reports where the number began.
    bool readNumber(Operand &out) {
        const qsizetype start = m_pos;
        if (m_text[m_pos] == '-')
            ++m_pos;
        bool dot = false;
        while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == '.')) {
            if (m_text[m_pos] == '.') {
                if (dot) {
                    m_error = QStringLiteral("invalid number at %1").arg(start);
                    return false;
                }
                dot = true;
            }
            ++m_pos;
        }
        out.kind = Operand::Number;
        out.text = m_text.mid(start, m_pos - start);
        bool ok = false;
        out.number = out.text.toDouble(&ok);
        if (!ok || out.text.endsWith('.'))
            m_error = QStringLiteral("invalid number at %1").arg(start);
        return m_error.isEmpty();
    }

    // Takes letters, digits and _ . : @ # in one run, so dotted paths and modifiers such as
    // "@request.body.name:isset" arrive as a single name. Splitting that name is left to the
    // resolver.
    Token readIdentifier() {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (!(c.isLetterOrNumber() || c == '_' || c == '.' || c == ':' || c == '@' || c == '#'))
                break;
            ++m_pos;
        }
        Token t{Token::Value, {}, {}};
        t.value.text = m_text.mid(start, m_pos - start);
        // The keywords match in lower case and as the whole run only: "NULL" and "null.x" are
        // field names.
        if (t.value.text == "null")
            t.value.kind = Operand::Null;
        else if (t.value.text == "true")
            t.value.kind = Operand::True;
        else if (t.value.text == "false")
            t.value.kind = Operand::False;
        else
            t.value.kind = Operand::Field;
        return t;
    }

    // Consumes the operator it finds. An empty result means none starts here, and the position is
    // then unchanged.
    QString readOperator() {
        for (const QString &op : kOperators) {
            if (m_text.mid(m_pos, op.size()) == op) {
                m_pos += op.size();
                return op;
            }
        }
        return {};
    }

    const QString &m_text;
    Filter::Escapes m_escapes;
    qsizetype m_pos = 0;
    QString m_error;
};

// expression := and ( "||" and )* ; and := primary ( "&&" primary )* ;
// primary := "(" expression ")" | operand operator operand
class Parser {
public:
    Parser(const std::vector<Token> &tokens, QStringList &identifiers,
           QList<QPair<QString, QString>> &comparisons)
        : m_tokens(tokens)
        , m_identifiers(identifiers)
        , m_comparisons(comparisons) {}

    // Requires the whole token list to be used up: "a = 1 b = 2" yields a node for the first
    // comparison but is rejected because "b" is left over. On failure the result is null and error
    // holds the reason.
    std::shared_ptr<const Filter::Node> parseAll(QString &error) {
        auto node = parseOr();
        if (node && peek().kind != Token::End)
            m_error = QStringLiteral("unexpected token after expression");
        error = m_error;
        return m_error.isEmpty() ? node : nullptr;
    }

private:
    const Token &peek() const { return m_tokens[m_pos]; }
    // Never steps past the last token, so taking End repeatedly keeps returning End and m_pos
    // stays a valid index. This relies on the list not being empty.
    const Token &take() { return m_tokens[m_pos < m_tokens.size() - 1 ? m_pos++ : m_pos]; }

    std::shared_ptr<const Filter::Node> combine(Join join, std::shared_ptr<const Filter::Node> a,
                                                std::shared_ptr<const Filter::Node> b) {
        auto node = std::make_shared<Filter::Node>();
        node->kind = Filter::Node::Combine;
        node->join = join;
        node->a = std::move(a);
        node->b = std::move(b);
        return node;
    }

    // Lowest precedence: its operands are whole && chains, so "a=1 || b=2 && c=3" groups as a=1 ||
    // (b=2 && c=3). Repeated operators nest to the left.
    std::shared_ptr<const Filter::Node> parseOr() {
        auto left = parseAnd();
        while (left && peek().kind == Token::OrOr) {
            take();
            auto right = parseAnd();
            if (!right)
                return nullptr;
            left = combine(Join::Or, left, right);
        }
        return left;
    }

    std::shared_ptr<const Filter::Node> parseAnd() {
        auto left = parsePrimary();
        while (left && peek().kind == Token::AndAnd) {
            take();
            auto right = parsePrimary();
            if (!right)
                return nullptr;
            left = combine(Join::And, left, right);
        }
        return left;
    }

    // A parenthesis restarts at parseOr(), which is how it overrides precedence. Otherwise exactly
    // one comparison is read; a bare operand such as "active" is an error, as there is no truth
    // test without an operator.
    std::shared_ptr<const Filter::Node> parsePrimary() {
        if (peek().kind == Token::LParen) {
            take();
            auto inner = parseOr();
            if (!inner)
                return nullptr;
            if (take().kind != Token::RParen)
                return fail(QStringLiteral("missing closing parenthesis"));
            return inner;
        }
        auto node = std::make_shared<Filter::Node>();
        if (!takeOperand(node->left))
            return nullptr;
        if (peek().kind != Token::Op)
            return fail(QStringLiteral("expected an operator"));
        node->op = take().op;
        if (!takeOperand(node->right))
            return nullptr;
        // Records each field with the operator used on it, the "?" included, so a caller can tell
        // "?=" from "=". In "a = b" both names are recorded.
        for (const Operand *operand : {&node->left, &node->right})
            if (operand->kind == Operand::Field)
                m_comparisons.append({operand->text, node->op});
        return node;
    }

    bool takeOperand(Operand &out) {
        const Token &t = take();
        if (t.kind != Token::Value) {
            fail(QStringLiteral("expected an operand"));
            return false;
        }
        out = t.value;
        if (out.kind == Operand::Field)
            m_identifiers.append(out.text);
        return true;
    }

    // Keeps the first message, which is nearest the cause. Returning nullptr_t lets callers that
    // produce nodes write "return fail(...)".
    std::nullptr_t fail(const QString &message) {
        if (m_error.isEmpty())
            m_error = message;
        return nullptr;
    }

    const std::vector<Token> &m_tokens;
    QStringList &m_identifiers;
    QList<QPair<QString, QString>> &m_comparisons;
    size_t m_pos = 0;
    QString m_error;
};

QJsonValue operandValue(const Operand &operand, const Filter::Resolver &resolve) {
    switch (operand.kind) {
    case Operand::Field:
        // A name the resolver does not know counts as null, so "missing = ''" holds and "missing >
        // 0" does not.
        return resolve(operand.text).value_or(QJsonValue::Null);
    case Operand::Text:
        return operand.text;
    case Operand::Number:
        return operand.number;
    case Operand::Null:
        return QJsonValue::Null;
    case Operand::True:
        return true;
    case Operand::False:
        return false;
    }
    return QJsonValue::Null;
}

bool isNullish(const QJsonValue &v) {
    return v.isNull() || v.isUndefined();
}

// Booleans count as 1 and 0, so "flag = true" also matches a stored 1. Numeric-looking strings are
// not converted and stay text.
std::optional<double> numeric(const QJsonValue &v) {
    if (v.isDouble())
        return v.toDouble();
    if (v.isBool())
        return v.toBool() ? 1.0 : 0.0;
    return std::nullopt;
}

// The text SQLite would compare: numbers without a needless fraction, JSON as compact text.
QString textOf(const QJsonValue &v) {
    if (v.isString())
        return v.toString();
    if (const auto n = numeric(v)) {
        // Whole numbers print without a fraction, so 3.0 becomes "3" and true becomes "1". The
        // 1e15 bound keeps the integer cast in range; larger values use the general format.
        if (std::floor(*n) == *n && std::abs(*n) < 1e15)
            return QString::number(static_cast<qint64>(*n));
        return QString::number(*n, 'g', 15);
    }
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    return {};
}

// Null equals null and empty text but not 0 or false, whose text is "0". Two numeric values
// compare by value; any other pair compares as text, so "5" equals 5 but "5.0" does not.
bool equal(const QJsonValue &a, const QJsonValue &b) {
    // `= ""` also matches NULL.
    if (isNullish(a) || isNullish(b))
        return (isNullish(a) || textOf(a).isEmpty()) && (isNullish(b) || textOf(b).isEmpty());
    const auto na = numeric(a), nb = numeric(b);
    if (na && nb)
        return *na == *nb;
    return textOf(a) == textOf(b);
}

// Negative, zero or positive, like a string compare. If either side is a string the order is
// textual, so "10" sorts before 9. Callers handle null beforehand.
int order(const QJsonValue &a, const QJsonValue &b) {
    const auto na = numeric(a), nb = numeric(b);
    if (na && nb)
        return *na < *nb ? -1 : (*na > *nb ? 1 : 0);
    return textOf(a).compare(textOf(b));
}

// Evaluates one comparison against the single value the resolver gives for each name. The "?"
// makes no difference here; any-of-many behaviour comes from calling again with a resolver for
// another row.
bool compare(const Filter::Node &node, const Filter::Resolver &resolve) {
    const QJsonValue a = operandValue(node.left, resolve);
    const QJsonValue b = operandValue(node.right, resolve);
    QString op = node.op;
    if (op.startsWith('?'))
        op.remove(0, 1);
    if (op == "=")
        return equal(a, b);
    if (op == "!=")
        return !equal(a, b);
    if (op == "~" || op == "!~") {
        if (isNullish(a))
            return false; // NULL LIKE x is NULL: neither matches
        // Only a quoted literal is widened to a "contains" search. A pattern taken from a field or
        // a number is used as it stands, so without wildcards it must match the whole text.
        const QString pattern =
            node.right.kind == Operand::Text ? containsPattern(textOf(b)) : textOf(b);
        return sqlLike(textOf(a), pattern) == (op == "~");
    }
    // As in SQL, an ordering against null does not hold, not even null >= null. Equality has
    // returned above because it treats null differently.
    if (isNullish(a) || isNullish(b))
        return false;
    const int c = order(a, b);
    if (op == ">")
        return c > 0;
    if (op == ">=")
        return c >= 0;
    if (op == "<")
        return c < 0;
    return c <= 0; // "<="
}

// Stops as soon as the result is settled, so the resolver may not be asked for names on the
// right-hand side.
bool evaluate(const Filter::Node &node, const Filter::Resolver &resolve) {
    if (node.kind == Filter::Node::Compare)
        return compare(node, resolve);
    if (node.join == Join::And)
        return evaluate(*node.a, resolve) && evaluate(*node.b, resolve);
    return evaluate(*node.a, resolve) || evaluate(*node.b, resolve);
}

// Folds A to Z only, as SQLite's LIKE does by default: "Ana" matches "ana", but accented letters
// must match exactly.
QChar asciiLower(QChar c) {
    return (c >= 'A' && c <= 'Z') ? QChar(c.unicode() + 32) : c;
}

bool containsUnescaped(const QString &text, QChar ch) {
    QChar prev;
    for (const QChar c : text) {
        if (c == ch && prev != '\\')
            return true;
        // A second backslash in a row is itself the escaped character, so prev is cleared and a
        // "%" after two backslashes counts as unescaped.
        prev = (c == '\\' && prev == '\\') ? QChar() : c;
    }
    return false;
}

// Escapes '\', '%' and '_' unless the character before is already a backslash.
QString escapeUnescaped(const QString &text) {
    QString reversed;
    bool match = false;
    // Works from the end because whether a character needs escaping depends on the one before it.
    // For "a_b" the "_" sets match, then "a" is seen not to be a backslash and one is added,
    // giving "a\_b" once reversed.
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (match) {
            if (c != '\\')
                reversed += '\\';
            match = false;
        } else {
            match = c == '\\' || c == '%' || c == '_';
        }
        reversed += c;
        // A special character at the very start has no predecessor to trigger the insertion, so it
        // is handled here.
        if (i == 0 && match)
            reversed += '\\';
    }
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

} // namespace

// A value with its own unescaped "%" is taken as a ready pattern: "50%" means starts with 50.
// Otherwise "ana" becomes "%ana%", and "a_b" becomes "%a\_b%" so that the underscore is literal.
QString containsPattern(const QString &value) {
    if (containsUnescaped(value, '%'))
        return value;
    return '%' + escapeUnescaped(value) + '%';
}

// Matches the whole text, not a part of it, and ignores ASCII case. "%" stands for zero or more
// characters, "_" for one, and a backslash makes the next pattern character literal.
bool sqlLike(const QString &text, const QString &pattern) {
    // Classic backtracking wildcard match over pattern items.
    struct Item {
        enum Kind { Any, One, Literal } kind;
        QChar c;
    };
    // Resolving escapes first keeps a literal "%" apart from the wildcard during matching.
    std::vector<Item> items;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == '\\') {
            if (++i >= pattern.size())
                return false; // a trailing escape is an error in SQLite
            items.push_back({Item::Literal, pattern[i]});
        } else if (c == '%') {
            items.push_back({Item::Any, {}});
        } else if (c == '_') {
            items.push_back({Item::One, {}});
        } else {
            items.push_back({Item::Literal, c});
        }
    }
    size_t p = 0, t = 0;
    std::optional<size_t> starItem;
    size_t starText = 0;
    const auto n = static_cast<size_t>(text.size());
    while (t < n) {
        if (p < items.size() && items[p].kind == Item::Any) {
            starItem = p++;
            starText = t;
        } else if (p < items.size() &&
                   (items[p].kind == Item::One ||
                    asciiLower(items[p].c) == asciiLower(text[static_cast<qsizetype>(t)]))) {
            ++p;
            ++t;
        } else if (starItem) {
            // On a mismatch the latest "%" swallows one more character and matching resumes after
            // it. With "%ab" on "aab", the first try fails at the second "a", the "%" then takes
            // one "a" and the rest fits. Earlier wildcards need no retry.
            p = *starItem + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    // Text is used up, so only wildcards that can match nothing may remain.
    while (p < items.size() && items[p].kind == Item::Any)
        ++p;
    return p == items.size();
}

// Exposes the text form used by equality, so that keys built elsewhere from stored values agree
// with the texts in joinConditions().
QString comparisonText(const QJsonValue &value) {
    return textOf(value);
}

namespace {

using Conditions = QList<Filter::Condition>;
// Caps the product formed for &&, which grows multiplicatively: four groups of five alternatives
// would already give 625.
constexpr qsizetype kMaxAlternatives = 256;

// Rewrites the tree as a list of alternatives, each a set of field equalities that must all hold.
// An empty list means no row can match, an alternative without equalities accepts any row, and
// nullopt means the filter has no such form and needs the full test.
std::optional<Conditions> conditionsOf(const Filter::Node &node, const QString &prefix,
                                       const Filter::Resolver &resolve) {
    if (node.kind == Filter::Node::Combine) {
        const auto a = conditionsOf(*node.a, prefix, resolve);
        if (!a)
            return std::nullopt;
        const auto b = conditionsOf(*node.b, prefix, resolve);
        if (!b)
            return std::nullopt;
        if (node.join == Join::Or)
            return *a + *b;
        if (a->size() * b->size() > kMaxAlternatives)
            return std::nullopt;
        // Pairs every alternative of one side with every one of the other: (x=a || x=b) && y=c
        // becomes {x=a, y=c} and {x=b, y=c}. If either side has none, the result has none.
        Conditions out;
        for (const auto &x : *a)
            for (const auto &y : *b)
                out.append(x + y);
        return out;
    }
    const auto joined = [&](const Operand &o) {
        return o.kind == Operand::Field && o.text.startsWith(prefix);
    };
    const bool left = joined(node.left), right = joined(node.right);
    // Without a joined field the outcome is the same for every row, so it is settled now: true
    // adds no constraint, false removes the alternative.
    if (!left && !right)
        return compare(node, resolve) ? Conditions{Filter::Condition{}} : Conditions{};
    const QString op = node.op.startsWith('?') ? node.op.mid(1) : node.op;
    if ((left && right) || op != "=")
        return std::nullopt;
    const Operand &field = left ? node.left : node.right;
    const QJsonValue other = operandValue(left ? node.right : node.left, resolve);
    // "= ''" also matches NULL, and numbers compare by value: leave those to the full test.
    if (isNullish(other) || numeric(other) || textOf(other).isEmpty())
        return std::nullopt;
    // The other side is non-empty, non-numeric text here, so equal() would compare texts too and a
    // lookup by text gives the same answer. The prefix is cut off, leaving the field name within
    // the joined collection.
    return Conditions{Filter::Condition{{field.text.mid(prefix.size()), textOf(other)}}};
}

} // namespace

// Names starting with prefix are the joined fields; resolve has to supply the rest, as they are
// evaluated during this call. The result therefore holds only for those values. An empty filter
// gives one unconstrained alternative.
std::optional<QList<Filter::Condition>> Filter::joinConditions(const QString &prefix,
                                                               const Resolver &resolve) const {
    if (!isValid())
        return std::nullopt;
    if (!m_root)
        return QList<Condition>{Condition{}};
    return conditionsOf(*m_root, prefix, resolve);
}

// Blank text gives a valid filter that matches everything, while text holding only a comment is an
// error because an operand is expected. Faults are stored in the returned filter instead of being
// thrown.
Filter Filter::parse(const QString &text, Escapes escapes) {
    Filter filter;
    if (text.trimmed().isEmpty())
        return filter;
    std::vector<Token> tokens;
    QString error;
    if (!Lexer(text, escapes).tokenize(tokens, error)) {
        filter.m_error = error;
        return filter;
    }
    filter.m_root = Parser(tokens, filter.m_identifiers, filter.m_comparisons).parseAll(error);
    filter.m_error = error;
    // The parser appends names as it goes, so a failed parse leaves some behind; they are dropped
    // so that an invalid filter reports none.
    if (!filter.m_error.isEmpty()) {
        filter.m_identifiers.clear();
        filter.m_comparisons.clear();
    }
    return filter;
}

// Validity is tested first because a failed parse also leaves the root null, which would otherwise
// read as the empty filter and match everything.
bool Filter::matches(const Resolver &resolve) const {
    if (!isValid())
        return false;
    return !m_root || evaluate(*m_root, resolve);
}

} // namespace hourlune::test
