#pragma once

namespace hourlune {

// Sends Qt's own messages (QML warnings, platform notes) into the log instead of the console.
// Fatal messages still reach standard error: the process is about to end.
void routeQtMessagesToLog();

} // namespace hourlune
