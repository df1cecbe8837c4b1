/*
 * Answers method calls by reading or changing a login item; the installed handler is a lambda that
 * passes each call on to handleLaunchAtStartupCall().
 */
#include "host/launch_at_startup/launch_at_startup_channel.h"

#include "host/launch_at_startup/login_item.h"

#include <QCborMap>

namespace hourlune {

void installLaunchAtStartupChannel() {
    installLaunchAtStartupChannel(LoginItem::forRunningApplication());
}

void installLaunchAtStartupChannel(std::shared_ptr<LoginItem> loginItem) {
    // The handler shares ownership of the login item, so the item lives as long as the handler
    // does.
    MethodChannel(QString::fromLatin1(kLaunchAtStartupChannel))
        .setMethodCallHandler([loginItem = std::move(loginItem)](const MethodCall &call) {
            return handleLaunchAtStartupCall(call, *loginItem);
        });
}

MethodResult handleLaunchAtStartupCall(const MethodCall &call, LoginItem &loginItem) {
    if (call.method == QLatin1String("launchAtStartupIsEnabled"))
        return MethodResult::success(loginItem.isEnabled());
    if (call.method == QLatin1String("launchAtStartupSetEnabled")) {
        // Anything but a map carrying a boolean changes nothing.
        if (call.arguments.isMap()) {
            // A missing key gives an undefined value, which fails the check below.
            const QCborValue value =
                call.arguments.toMap().value(QStringLiteral("setEnabledValue"));
            if (value.isBool())
                loginItem.setEnabled(value.toBool());
        }
        // Success means the call was understood, not that the setting changed.
        return MethodResult::success();
    }
    return MethodResult::notImplemented();
}

} // namespace hourlune
