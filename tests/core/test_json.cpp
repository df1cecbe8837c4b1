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

    void malformedJson() {
        QVERIFY(parseJsonOrDiscarded("{\"a\":").is_discarded());
        QVERIFY_THROWS_EXCEPTION(nlohmann::ordered_json::parse_error, parseJson("{\"a\":"));
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "test_json.moc"
