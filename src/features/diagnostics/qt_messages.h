#pragma once

#include <QtGlobal>

namespace hourlune {

// Sends Qt's own messages (QML warnings, platform notes) into the log; those from the log's
// console level up also go to standard error in Qt's usual form. Fatal messages always do.
// Returns the handler it replaced.
QtMessageHandler routeQtMessagesToLog();

// While the window system is being opened, a fatal message (no platform plugin could start)
// ends the process with status 1 and one closing line instead of aborting.
void setOpeningWindowSystem(bool opening);

} // namespace hourlune
