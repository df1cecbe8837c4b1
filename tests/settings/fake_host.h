/*
 * Stands in for the host side of the launch-at-startup channel, so tests can see which calls
 * arrive and what they do to a login item kept in memory. Calls are logged first and then passed
 * to the real handler.
 */
#pragma once

#include "host/launch_at_startup/launch_at_startup_channel.h"
#include "host/launch_at_startup/login_item.h"

#include <QCborMap>
#include <QStringList>

namespace hourlune::test {

// A login item that only remembers its state.
struct MemoryLoginItem : LoginItem {
    bool enabled = false;
    bool isEnabled() const override { return enabled; }
    void setEnabled(bool value) override { enabled = value; }
};

// Serves "launch_at_startup" as the host does and records every call that arrives.
class RecordingHost {
public:
    explicit RecordingHost(LoginItem &item)
        : m_item(item) {
        MethodChannel(QString::fromLatin1(kLaunchAtStartupChannel))
            .setMethodCallHandler([this](const MethodCall &call) {
                QString entry = call.method;
                // Only calls with a map get a suffix: a true "setEnabledValue" is logged as the
                // method name followed by "(1)", a false one by "(0)".
                if (call.arguments.isMap())
                    entry += QStringLiteral("(%1)").arg(
                        call.arguments.toMap().value(QStringLiteral("setEnabledValue")).toBool());
                calls << entry;
                return handleLaunchAtStartupCall(call, m_item);
            });
    }
    // The handler captures this object, so it has to be removed before the object goes away.
    ~RecordingHost() {
        MethodChannel(QString::fromLatin1(kLaunchAtStartupChannel)).setMethodCallHandler({});
    }

    QStringList calls;

private:
    // Held by reference, so the item must outlive this host.
    LoginItem &m_item;
};

} // namespace hourlune::test
