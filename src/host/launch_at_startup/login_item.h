#pragma once

#include <QString>
#include <memory>

namespace hourlune {

// Whether the running application opens at login. Failures are logged here and never thrown:
// the channel answers regardless.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;

    // The platform's login item for this executable (name from the application object).
    static std::unique_ptr<LoginItem> forRunningApplication();
};

} // namespace hourlune
