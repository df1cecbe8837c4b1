#pragma once

#include "features/settings/launch_at_startup/method_channel.h"

#include <memory>

namespace hourlune {

class LoginItem;

inline constexpr const char *kLaunchAtStartupChannel = "launch_at_startup";

// Serves the "launch_at_startup" channel with the login item of the running application.
// The host calls this once, when it creates the UI engine.
void installLaunchAtStartupChannel();
// The same with a given login item (tests, other executables).
void installLaunchAtStartupChannel(std::shared_ptr<LoginItem> loginItem);

// One call of the channel; answers synchronously and keeps no state between calls.
MethodResult handleLaunchAtStartupCall(const MethodCall &call, LoginItem &loginItem);

} // namespace hourlune
