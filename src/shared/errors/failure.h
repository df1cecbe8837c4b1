#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

namespace hourlune {

// The one exception type the app throws for expected failures (network, storage, bad input).
// Containers catch it and turn it into state; anything else escapes to the observer.
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString &message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A programming error (a broken invariant); logged as an "error" entry rather than an exception.
class ProgrammingError : public std::logic_error {
public:
    explicit ProgrammingError(const QString &message)
        : std::logic_error(message.toStdString()) {}
};

// Text of any caught exception, for logs and reports.
QString describeException(const std::exception_ptr &error);

} // namespace hourlune
