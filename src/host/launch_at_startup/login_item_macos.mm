#include "host/launch_at_startup/login_item.h"

#include "features/diagnostics/log.h"

#import <Foundation/Foundation.h>
#import <ServiceManagement/ServiceManagement.h>

namespace hourlune {

namespace {

// The system's login-item service for the main application bundle.
class ServiceManagementLoginItem : public LoginItem {
public:
    bool isEnabled() const override {
        if (@available(macOS 13.0, *))
            return SMAppService.mainAppService.status == SMAppServiceStatusEnabled;
        return false;
    }

    void setEnabled(bool enabled) override {
        if (@available(macOS 13.0, *)) {
            NSError *error = nil;
            const BOOL done = enabled
                                  ? [SMAppService.mainAppService registerAndReturnError:&error]
                                  : [SMAppService.mainAppService unregisterAndReturnError:&error];
            if (!done)
                Log::instance().warning(
                    QStringLiteral("Login item change failed: %1")
                        .arg(QString::fromNSString(error.localizedDescription)));
            return;
        }
        Log::instance().warning(QStringLiteral("Login items need macOS 13 or later"));
    }
};

} // namespace

std::unique_ptr<LoginItem> LoginItem::forRunningApplication() {
    return std::make_unique<ServiceManagementLoginItem>();
}

} // namespace hourlune
