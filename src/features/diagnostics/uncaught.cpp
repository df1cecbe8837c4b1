#include "features/diagnostics/uncaught.h"

#include "features/diagnostics/log.h"

namespace hourlune {

namespace {
UncaughtHandler &handlerSlot() {
    static UncaughtHandler handler;
    return handler;
}
} // namespace

void setUncaughtHandler(UncaughtHandler handler) {
    handlerSlot() = std::move(handler);
}

void reportUncaught(std::exception_ptr error, const QString &context) {
    if (auto &handler = handlerSlot())
        handler(error, context);
}

} // namespace hourlune
