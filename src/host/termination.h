#pragma once

namespace hourlune {

// SIGTERM and SIGINT (the session ending, Ctrl+C) quit the event loop like "Exit" does, so that
// settings are written out and the instance's lock and socket are removed.
void quitOnTermination();

} // namespace hourlune
