#include "features/updater/version_comparator.h"

#include <QList>

namespace hourlune {

namespace {

// A version reads as a list of numbers and runs of letters; periods, spaces and punctuation
// only separate them. Every text maps to one key and keys compare element by element, so the
// comparison is a total order: no pair depends on what else is compared.
struct Element {
    bool isNumber = false;
    QString text; // a number: its decimal digits without leading zeros ("" is zero)
};

bool isSeparator(QChar c) {
    return c == QLatin1Char('.') || c.isSpace() || c.isPunct();
}

QList<Element> elementsOf(const QString &version) {
    QList<Element> elements;
    bool open = false; // the last element may still grow
    for (qsizetype i = 0; i < version.size(); ++i) {
        const QChar c = version.at(i);
        if (c == QLatin1Char('-') && i > 0)
            break; // a suffix ("-rc.1", "-abc123") does not count
        if (c.isDigit()) {
            if (!open || !elements.last().isNumber)
                elements.append(Element{true, {}});
            Element &number = elements.last();
            const int digit = c.digitValue();
            if (!(number.text.isEmpty() && digit == 0))
                number.text.append(QChar(u'0' + digit));
            open = true;
        } else if (isSeparator(c) && !(c == QLatin1Char('-') && i == 0)) {
            open = false;
        } else {
            if (!open || elements.last().isNumber)
                elements.append(Element{false, {}});
            elements.last().text.append(c);
            open = true;
        }
    }
    return elements;
}

int sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Letters (a pre-release) come before every number; a missing element counts as zero.
int compareElements(const Element *a, const Element *b) {
    const bool aNumber = !a || a->isNumber;
    const bool bNumber = !b || b->isNumber;
    if (aNumber != bNumber)
        return aNumber ? 1 : -1;
    const QString empty;
    const QString &x = a ? a->text : empty;
    const QString &y = b ? b->text : empty;
    if (aNumber && x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return sign(x.compare(y, Qt::CaseSensitive));
}

int compareElementLists(const QList<Element> &left, const QList<Element> &right) {
    const qsizetype length = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < length; ++i) {
        const Element *x = i < left.size() ? &left[i] : nullptr;
        const Element *y = i < right.size() ? &right[i] : nullptr;
        if (const int order = compareElements(x, y))
            return order;
    }
    return 0;
}

// The release ("1.2.0") and the build after a "+" ("7" of "1.2.0+7"), both before any "-".
struct VersionKey {
    QList<Element> release;
    QList<Element> build;
};

VersionKey keyOf(const QString &version) {
    const qsizetype dash = version.indexOf(QLatin1Char('-'), 1);
    const QString head = dash < 0 ? version : version.left(dash);
    const qsizetype plus = head.indexOf(QLatin1Char('+'));
    if (plus < 0)
        return {elementsOf(head), {}};
    return {elementsOf(head.left(plus)), elementsOf(head.mid(plus + 1))};
}

} // namespace

// A build only orders versions of the same release, and any build ranks above none: whatever
// its suffix says ("+2", "+rc", "+b1"), a build of 1.2.0 is never older than 1.2.0 itself.
int compareVersions(const QString &a, const QString &b) {
    const VersionKey left = keyOf(a);
    const VersionKey right = keyOf(b);
    if (const int order = compareElementLists(left.release, right.release))
        return order;
    if (left.build.isEmpty() != right.build.isEmpty())
        return left.build.isEmpty() ? -1 : 1;
    return compareElementLists(left.build, right.build);
}

} // namespace hourlune
