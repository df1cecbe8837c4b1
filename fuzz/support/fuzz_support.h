#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace hourlune::fuzz {

// The one application object of the run: event loop, QSettings and networking need it.
inline QCoreApplication &application() {
    static int argc = 1;
    static char name[] = "hourlune-fuzz";
    static char *argv[] = {name, nullptr};
    static auto *instance = new QCoreApplication(argc, argv);
    return *instance;
}

// A broken property: says which and aborts, so libFuzzer keeps the input as a finding.
[[noreturn]] inline void fail(const char *property, const QString &detail = {}) {
    std::fprintf(stderr, "PROPERTY BROKEN: %s\n%s\n", property, detail.toUtf8().constData());
    std::abort();
}

inline void check(bool holds, const char *property, const QString &detail = {}) {
    if (!holds)
        fail(property, detail);
}

inline QByteArray bytes(const uint8_t *data, size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input cut at every `separator` byte; seeds use it to hold several texts in one file.
inline QList<QByteArray> pieces(const uint8_t *data, size_t size, char separator = '\0') {
    return bytes(data, size).split(separator);
}

} // namespace hourlune::fuzz
