// The `.env` reader over arbitrary file contents.
// Properties: every key is non-blank and holds no '=' or space; a file reads as its lines read
// one by one, later lines winning; a value read back from `KEY="value" # note` is the value.
#include "features/config/env.h"
#include "support/fuzz_support.h"

using namespace hourlune;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray text = fuzz::bytes(data, size);
    const QHash<QString, QString> values = Env::parse(text);

    QHash<QString, QString> lineByLine;
    for (const QByteArray &line : text.split('\n')) {
        const QHash<QString, QString> one = Env::parse(line);
        fuzz::check(one.size() <= 1, "one line gives at most one entry", QString::fromUtf8(line));
        lineByLine.insert(one);
    }
    fuzz::check(values == lineByLine, "a file reads as its lines", QString::fromUtf8(text));

    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString &key = it.key();
        fuzz::check(!key.trimmed().isEmpty() && !key.contains(QLatin1Char('=')) &&
                        !key.contains(QLatin1Char(' ')),
                    "keys are non-blank words", key);
        const QString &value = it.value();
        // Values that survive quoting untouched: no quote, no line break, no outer blanks.
        if (value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('\n')) ||
            value.contains(QLatin1Char('\r')) || value != value.trimmed())
            continue;
        // "export " keeps a key that would start a comment on its own ("export #a=1") a key.
        const QByteArray line = (QStringLiteral("export ") + key + QStringLiteral("=\"") + value +
                                 QStringLiteral("\" # note"))
                                    .toUtf8();
        const QHash<QString, QString> reread = Env::parse(line);
        fuzz::check(reread.value(key) == value, "a quoted value before a comment reads back",
                    QString::fromUtf8(line));
    }
    return 0;
}
