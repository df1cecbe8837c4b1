// The fake backend's filter evaluator: a wrong filter must select the wrong records.
#include "filter.h"

#include <QJsonObject>
#include <QTest>

using hourlune::test::Filter;

namespace {

// One request record plus a relation into a user, as the server would resolve it.
std::optional<QJsonValue> resolve(const QString &identifier) {
    // Built once and shared by all rows. "from.name" is a flat key that happens to hold a dot,
    // while "place" is a real nested object, so the two dotted names are found in different ways.
    static const QJsonObject record{{"id", "r1"},
                                    {"from", "ana"},
                                    {"to", "bo"},
                                    {"status", "approved"},
                                    {"count", 3},
                                    {"note", ""},
                                    {"empty", QJsonValue::Null},
                                    {"email", "O'Brien \"x\" || y@example.com"},
                                    {"path", "C:\\tmp"},
                                    {"place", QJsonObject{{"city", "Lyon"}}},
                                    {"from.name", "Ana Diaz"}};
    // No top-level key has this name, so it must be handled before the contains() check, which
    // would report it as unknown.
    if (identifier == "place.city")
        return record["place"].toObject()["city"];
    // An absent name gives nullopt, while "empty" is present and gives a JSON null. The two must
    // stay apart, since null takes part in comparisons.
    if (!record.contains(identifier))
        return std::nullopt;
    return record[identifier];
}

} // namespace

// Each _data slot fills the table for the slot of the same name. The tables cover parsing,
// matching, the two escape modes, the listing of identifiers and the LIKE helpers beneath the ~
// operator.
class TestFakePocketBaseFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void evaluates_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("matches");

        QTest::newRow("empty filter") << "" << true;
        QTest::newRow("equal") << "status = \"approved\"" << true;
        QTest::newRow("equal is case-sensitive") << "status = \"Approved\"" << false;
        QTest::newRow("not equal") << "status != \"requested\"" << true;
        QTest::newRow("single quotes") << "from = 'ana'" << true;
        QTest::newRow("and") << "from = \"ana\" && to = \"bo\"" << true;
        QTest::newRow("and fails") << "from = \"ana\" && to = \"ana\"" << false;
        QTest::newRow("or") << "from = \"bo\" || to = \"bo\"" << true;
        // && binds tighter: true || (false && false)
        QTest::newRow("precedence") << "from = \"ana\" || to = \"x\" && status = \"x\"" << true;
        // Same operands as the row above: (true || false) && false is false, so only the grouping
        // changes the result.
        QTest::newRow("parentheses override")
            << "(from = \"ana\" || to = \"x\") && status = \"x\"" << false;
        QTest::newRow("nested parentheses") << "((to = \"bo\" && from = \"ana\") || (from = \"bo\" "
                                               "&& to = \"ana\")) && status = \"approved\""
                                            << true;
        // The stored text is O'Brien, so the apostrophe interrupts OBRIEN and there is no match in
        // either case. The next row drops the O and shows the case folding.
        QTest::newRow("contains is case-insensitive") << "email ~ \"OBRIEN\"" << false;
        QTest::newRow("contains") << "email ~ \"BRIEN\"" << true;
        QTest::newRow("not contains") << "email !~ \"zzz\"" << true;
        // The filter receives '\"x'. Inside single quotes \" still reads as a plain double quote,
        // so the search is for "x, which the address holds.
        QTest::newRow("escaped other quote is the quote") << "email ~ '\\\"x'" << true;
        QTest::newRow("escaped double quotes inside") << "email ~ \"\\\"x\\\" || y\"" << true;
        // The address holds "|| y" but not "|| nobody". Splitting at the quoted || would leave an
        // unterminated text and fail the validity check.
        QTest::newRow("|| inside quotes is text, not an operator")
            << "email ~ \"|| nobody\"" << false;
        QTest::newRow("escaped single quote") << "email ~ 'O\\'Brien'" << true;
        QTest::newRow("other quote kind raw") << "email ~ 'O\"'" << false;
        // After C++ unescaping the filter holds two backslashes, which read as the one in the
        // record. The next row passes a single one, and \t turns into a tab.
        QTest::newRow("double backslash is one backslash") << "path = \"C:\\\\tmp\"" << true;
        QTest::newRow("single backslash before t is a tab") << "path = \"C:\\tmp\"" << false;
        // As a wildcard the underscore would match the apostrophe in O'Brien, so false shows that
        // it was taken literally.
        QTest::newRow("underscore is literal in contains") << "email ~ \"O_Brien\"" << false;
        // A value with its own % is used as it stands, not wrapped in %...%, so it must cover the
        // whole text. This one stops at "example" while the text goes on with ".com".
        QTest::newRow("percent makes an anchored raw pattern") << "email ~ \"o%example\"" << false;
        QTest::newRow("raw pattern matching the whole text") << "email ~ \"o%example.com\"" << true;
        QTest::newRow("number compare") << "count > 2 && count <= 3" << true;
        QTest::newRow("number equal") << "count = 3.0" << true;
        QTest::newRow("empty text equals null") << "empty = \"\"" << true;
        QTest::newRow("null equals empty text") << "note = null" << true;
        // A plain SQL comparison with NULL yields NULL, which would drop the record.
        QTest::newRow("not equal null is null-safe") << "status != null" << true;
        QTest::newRow("relation path") << "from.name ~ \"diaz\"" << true;
        QTest::newRow("json path") << "place.city = \"Lyon\"" << true;
        QTest::newRow("comment") << "status = 'approved' // the rest is ignored\n" << true;
        QTest::newRow("newline as whitespace") << "from = 'ana'\n&& to = 'bo'" << true;
        QTest::newRow("any-of operator form") << "status ?= 'approved'" << true;
    }
    void evaluates() {
        QFETCH(QString, filter);
        QFETCH(bool, matches);
        const Filter parsed = Filter::parse(filter);
        // Checked before matching, so that a parse error cannot pass for a non-match in the rows
        // that expect false.
        QVERIFY2(parsed.isValid(), qPrintable(parsed.error()));
        QCOMPARE(parsed.matches(resolve), matches);
    }

    void rejectsMalformed_data() {
        QTest::addColumn<QString>("filter");
        QTest::newRow("unterminated text") << "status = \"approved";
        // The filter ends in \", which is an escaped quote and not a closing one, so the text
        // never ends.
        QTest::newRow("escaped closing quote") << "status = \"approved\\\"";
        QTest::newRow("missing operand") << "status =";
        QTest::newRow("missing operator") << "status 'x'";
        QTest::newRow("unbalanced parenthesis") << "(status = 'x'";
        QTest::newRow("stray parenthesis") << "status = 'x')";
        QTest::newRow("single ampersand") << "status = 'x' & to = 'y'";
        QTest::newRow("dangling or") << "status = 'x' ||";
        // A newline counts as whitespace, as a row of evaluates shows, but a carriage return does
        // not.
        QTest::newRow("carriage return") << "status = 'x'\r\n";
        QTest::newRow("unknown operator") << "status == 'x'";
        QTest::newRow("number with exponent") << "count = 1e3";
    }
    void rejectsMalformed() {
        QFETCH(QString, filter);
        QVERIFY(!Filter::parse(filter).isValid());
    }

    void readsLegacyEscapes_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("matches");
        // Legacy mode gives a backslash meaning just before the quote that opened the text. Here
        // it stays, so \t is no tab and the path matches.
        QTest::newRow("backslash kept") << "path = 'C:\\tmp'" << true << true;
        QTest::newRow("double backslash kept as two") << "path = \"C:\\\\tmp\"" << true << false;
        QTest::newRow("escaped opening quote") << "email ~ 'O\\'Brien'" << true << true;
        QTest::newRow("escaped other quote keeps the backslash")
            << "email ~ '\\\"x'" << true << false;
        // The filter is path = 'C:\\'. The second backslash escapes the closing quote, so the text
        // is unterminated and the filter invalid.
        QTest::newRow("trailing backslash cannot be written")
            << "path = 'C:\\\\'" << false << false;
    }
    void readsLegacyEscapes() {
        QFETCH(QString, filter);
        QFETCH(bool, valid);
        QFETCH(bool, matches);
        const Filter parsed = Filter::parse(filter, Filter::Escapes::Legacy);
        QCOMPARE(parsed.isValid(), valid);
        // Also runs on the invalid row: a filter that failed to parse matches nothing.
        QCOMPARE(parsed.matches(resolve), matches);
    }

    void listsIdentifiers() {
        const Filter f =
            Filter::parse("(from = \"a\" || to.name ~ 'b') && @request.auth.id != \"\"");
        // Names come in order of appearance, from both sides of || and &&. Quoted operands are not
        // listed, but request macros are.
        QCOMPARE(f.identifiers(), (QStringList{"from", "to.name", "@request.auth.id"}));
    }

    void likePatterns_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("matches");
        QTest::newRow("plain contains") << "ana@example.com"
                                        << "EXAMPLE" << true;
        // Case folding covers ASCII letters only, so É and é differ.
        QTest::newRow("non-ascii is case-sensitive") << "ÉLAN"
                                                     << "élan" << false;
        // \% does not make the value a raw pattern. It is still searched for anywhere in the text,
        // here for the characters 100%.
        QTest::newRow("escaped percent is literal") << "100% sure"
                                                    << "100\\%" << true;
        QTest::newRow("escaped percent needs the percent") << "100 sure"
                                                           << "100\\%" << false;
        QTest::newRow("backslash is literal") << "a\\b"
                                              << "a\\b" << true;
        QTest::newRow("raw pattern anchors") << "ana@example.com"
                                             << "ana%" << true;
        QTest::newRow("raw pattern anchors at both ends") << "xana@example.com"
                                                          << "ana%" << false;
        // The trailing % makes this a raw pattern, and there _ is a wildcard that stands for the
        // b.
        QTest::newRow("underscore in raw pattern") << "abc"
                                                   << "a_c%" << true;
    }
    void likePatterns() {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QFETCH(bool, matches);
        QCOMPARE(hourlune::test::sqlLike(text, hourlune::test::containsPattern(value)), matches);
    }
};

QTEST_GUILESS_MAIN(TestFakePocketBaseFilter)
#include "test_fake_pocketbase_filter.moc"
