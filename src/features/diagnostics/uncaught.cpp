#include "features/diagnostics/uncaught.h"

#include "features/diagnostics/log.h"
#include "shared/bloc/bloc_base.h"

namespace hourlune {

namespace {
UncaughtHandler &handlerSlot() {
    static UncaughtHandler handler;
    return handler;
}

// Failed state-container handlers are uncaught failures too. The containers know nothing of
// diagnostics; this file, linked wherever failures are reported, hooks itself in.
[[maybe_unused]] const bool kBlocFailuresReported = [] {
    BlocBase::setFailureHook(&reportUncaught);
    return true;
}();
} // namespace

void setUncaughtHandler(UncaughtHandler handler) {
    handlerSlot() = std::move(handler);
}

void reportUncaught(std::exception_ptr error, const QString &context) {
    if (auto &handler = handlerSlot())
        handler(error, context);
}

} // namespace hourlune
