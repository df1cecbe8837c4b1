// The version comparison over arbitrary version texts.
// Properties (a total order): reflexive, antisymmetric, transitive on triples, and versions that
// compare equal compare alike with every third one.
#include "features/updater/version_comparator.h"
#include "support/fuzz_support.h"

using namespace hourlune;

namespace {
// Reduces a result of whatever size to -1, 0 or 1, so that results can be compared with each
// other: 7 gives 1 - 0 = 1 and -3 gives 0 - 1 = -1.
int sign(int value) {
    return (value > 0) - (value < 0);
}
QString show(const QString &a, const QString &b, const QString &c) {
    return QStringLiteral("a=\"%1\" b=\"%2\" c=\"%3\"").arg(a, b, c);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QList<QByteArray> parts = fuzz::pieces(data, size);
    // Missing pieces become empty texts, so the three reads below stay in range even for an empty
    // input.
    while (parts.size() < 3)
        parts.append(QByteArray());
    const QString a = QString::fromUtf8(parts[0]);
    const QString b = QString::fromUtf8(parts[1]);
    const QString c = QString::fromUtf8(parts[2]);
    const QString shown = show(a, b, c);

    for (const QString &v : {a, b, c})
        fuzz::check(compareVersions(v, v) == 0, "reflexive", v);
    const int ab = sign(compareVersions(a, b));
    const int bc = sign(compareVersions(b, c));
    const int ac = sign(compareVersions(a, c));
    fuzz::check(ab == -sign(compareVersions(b, a)), "antisymmetric (a, b)", shown);
    fuzz::check(bc == -sign(compareVersions(c, b)), "antisymmetric (b, c)", shown);
    fuzz::check(ac == -sign(compareVersions(c, a)), "antisymmetric (a, c)", shown);
    // With ab = -1 and bc = 0, ac must be -1; ac = 0 passes only when both others are 0.
    if (ab <= 0 && bc <= 0)
        fuzz::check(ac <= 0 && (ac < 0 || (ab == 0 && bc == 0)), "transitive (a <= b <= c)", shown);
    // The mirror case: with ab = 1 and bc = 0, ac must be 1.
    if (ab >= 0 && bc >= 0)
        fuzz::check(ac >= 0 && (ac > 0 || (ab == 0 && bc == 0)), "transitive (a >= b >= c)", shown);
    if (ab == 0)
        fuzz::check(ac == bc, "equal versions compare alike", shown);
    return 0;
}
