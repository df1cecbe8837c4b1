/*
 * Turns a caught exception into log text by rethrowing it, because an exception_ptr gives no
 * direct access to its object.
 */
#include "shared/errors/failure.h"

namespace hourlune {

QString describeException(const std::exception_ptr &error) {
    if (!error)
        return QStringLiteral("(no error)");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

} // namespace hourlune
