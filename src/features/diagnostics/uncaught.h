#pragma once

#include <QString>
#include <exception>
#include <functional>

namespace hourlune {

// Where failures that nobody handled go: the error-reporting client installs itself here at
// start-up. Before that (and in tests that install nothing) they are only logged.
using UncaughtHandler = std::function<void(std::exception_ptr error, const QString &context)>;

void setUncaughtHandler(UncaughtHandler handler);
void reportUncaught(std::exception_ptr error, const QString &context = {});

} // namespace hourlune
