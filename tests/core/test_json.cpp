#include "shared/data/json.h"
#include "shared/errors/failure.h"

#include <QtTest>
#include <nlohmann/json.hpp>
#include <string>

using namespace hourlune;

namespace {

std::string nested(int depth, const std::string &open = "[", const std::string &close = "]") {
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open;
    text += "1";
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

} // namespace

class TestJson : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nestingDepth_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("depth");
        QTest::newRow("scalar") << QByteArray("42") << 0;
        QTest::newRow("flat object") << QByteArray("{\"a\":1,\"b\":[1,2]}") << 2;
        QTest::newRow("brackets in a string") << QByteArray("{\"a\":\"[[[{{{\"}") << 1;
        QTest::newRow("escaped quote in a string") << QByteArray("[\"\\\"[[[\", [1]]") << 2;
        QTest::newRow("escaped backslash ends the string") << QByteArray("[\"\\\\\", [[1]]]") << 3;
        QTest::newRow("unbalanced closers") << QByteArray("]]][1]") << 1;
        QTest::newRow("deep") << QByteArray::fromStdString(nested(100000)) << 100000;
    }
    void nestingDepth() {
        QFETCH(QByteArray, text);
        QFETCH(int, depth);
        QCOMPARE(jsonNestingDepth(std::string_view(text.constData(), std::size_t(text.size()))),
                 depth);
    }

    // A value nested 100,000 levels deep would overflow the stack once copied; it is refused
    // while reading, and anything up to the limit still reads.
    void deepJsonIsRefused_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("at the limit") << QByteArray::fromStdString(nested(kMaxJsonDepth)) << true;
        QTest::newRow("one past") << QByteArray::fromStdString(nested(kMaxJsonDepth + 1)) << false;
        QTest::newRow("arrays, 100000 deep") << QByteArray::fromStdString(nested(100000)) << false;
        QTest::newRow("record field, 100000 deep")
            << QByteArray::fromStdString(
                   "{\"id\":\"x\",\"field\":" + nested(100000, "{\"a\":", "}") + "}")
            << false;
    }
    void deepJsonIsRefused() {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        const std::string_view view(text.constData(), std::size_t(text.size()));
        const nlohmann::ordered_json lenient = parseJsonOrDiscarded(view);
        QCOMPARE(!lenient.is_discarded(), accepted);
        if (accepted) {
            const nlohmann::ordered_json copy = parseJson(view); // copying recurses
            QCOMPARE(copy, lenient);
        } else {
            QVERIFY_THROWS_EXCEPTION(Failure, parseJson(view));
        }
    }

    // Answers with other people's records: a deep field is left out and the rest is kept, at
    // any depth (the parse itself never recurses).
    void deepFieldIsLeftOutOfAnAnswer() {
        const std::string deep = nested(100000, "{\"a\":", "}");
        const std::string text = "{\"items\":[{\"id\":\"x\",\"place\":" + deep +
                                 ",\"name\":\"X\"},{\"id\":\"y\",\"v\":[1," + nested(100000) +
                                 ",2]}]}";
        int pruned = 0;
        const auto json = parseJsonPruned(text, &pruned);
        QVERIFY(!json.is_discarded());
        QVERIFY(pruned > 0);
        QCOMPARE(json["items"].size(), std::size_t(2));
        QCOMPARE(json["items"][0]["name"], "X");
        QVERIFY(jsonValueDepth(json) <= kMaxJsonDepth);
        QCOMPARE(json["items"][1]["v"].front(), 1);
        QCOMPARE(json["items"][1]["v"].back(), 2);
        const nlohmann::ordered_json copy = json; // copying recurses
        QCOMPARE(copy, json);
        // Within the limit nothing is touched.
        const std::string flat = "{\"a\":" + nested(kMaxJsonDepth - 1) + "}";
        QCOMPARE(parseJsonPruned(flat, &pruned), parseJson(flat));
        QCOMPARE(pruned, 0);
        QCOMPARE(jsonValueDepth(parseJson(flat)), kMaxJsonDepth);
        QVERIFY(parseJsonPruned("{\"a\":").is_discarded());
    }

    void malformedJson() {
        QVERIFY(parseJsonOrDiscarded("{\"a\":").is_discarded());
        QVERIFY_THROWS_EXCEPTION(nlohmann::ordered_json::parse_error, parseJson("{\"a\":"));
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "test_json.moc"
