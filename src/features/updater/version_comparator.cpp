#include "features/updater/version_comparator.h"

#include <QList>
#include <algorithm>

namespace hourlune {

namespace {
enum class PartType { Number, Period, Separator, String };

struct Part {
    PartType type;
    QString text;
};

PartType typeOf(QChar c) {
    if (c.isDigit())
        return PartType::Number;
    if (c == QLatin1Char('.'))
        return PartType::Period;
    if (c.isSpace() || c.isPunct())
        return PartType::Separator;
    return PartType::String;
}

QList<Part> split(const QString &version) {
    QList<Part> parts;
    for (qsizetype i = 0; i < version.size(); ++i) {
        const QChar c = version.at(i);
        if (c == QLatin1Char('-') && i > 0)
            break;
        const PartType type = c == QLatin1Char('-') ? PartType::String : typeOf(c);
        const bool joins = !parts.isEmpty() && parts.last().type == type &&
                           (type == PartType::Number || type == PartType::String);
        if (joins)
            parts.last().text.append(c);
        else
            parts.append(Part{type, QString(c)});
    }
    return parts;
}

qsizetype numericRun(const QList<Part> &parts) {
    qsizetype n = 0;
    while (n < parts.size() &&
           (parts[n].type == PartType::Number || parts[n].type == PartType::Period))
        ++n;
    return n;
}

// Extends the shorter leading run of numbers and periods with ".0" to match the longer one.
void pad(QList<Part> &shorter, qsizetype shortRun, const QList<Part> &longer, qsizetype longRun) {
    QList<Part> extra;
    for (qsizetype i = shortRun; i < longRun; ++i) {
        extra.append(longer[i].type == PartType::Number
                         ? Part{PartType::Number, QStringLiteral("0")}
                         : Part{PartType::Period, QStringLiteral(".")});
    }
    for (qsizetype i = 0; i < extra.size(); ++i)
        shorter.insert(shortRun + i, extra[i]);
}

int compareNumbers(const QString &a, const QString &b) {
    const qulonglong x = a.toULongLong();
    const qulonglong y = b.toULongLong();
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool isSeparator(PartType type) {
    return type == PartType::Period || type == PartType::Separator;
}

int compareParts(const Part &a, const Part &b) {
    if (a.type == PartType::Number && b.type == PartType::Number)
        return compareNumbers(a.text, b.text);
    if (a.type == PartType::String && b.type == PartType::String)
        return a.text.compare(b.text, Qt::CaseSensitive) < 0
                   ? -1
                   : (a.text.compare(b.text, Qt::CaseSensitive) > 0 ? 1 : 0);
    if (isSeparator(a.type) && isSeparator(b.type))
        return 0;
    if (b.type == PartType::String)
        return 1; // a number or a separator beats letters
    if (a.type == PartType::String)
        return -1;
    return a.type == PartType::Number ? 1 : -1; // number against period
}
} // namespace

int compareVersions(const QString &a, const QString &b) {
    QList<Part> left = split(a);
    QList<Part> right = split(b);
    const qsizetype leftRun = numericRun(left);
    const qsizetype rightRun = numericRun(right);
    if (leftRun < rightRun)
        pad(left, leftRun, right, rightRun);
    else if (rightRun < leftRun)
        pad(right, rightRun, left, leftRun);

    const qsizetype shared = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < shared; ++i) {
        if (const int order = compareParts(left[i], right[i]))
            return order;
    }
    if (left.size() == right.size())
        return 0;
    // The longer one is a pre-release when it goes on with letters, a later build otherwise.
    if (left.size() > right.size())
        return left[shared].type == PartType::String ? -1 : 1;
    return right[shared].type == PartType::String ? 1 : -1;
}

} // namespace hourlune
