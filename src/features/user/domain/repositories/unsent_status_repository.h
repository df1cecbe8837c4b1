#pragma once

#include <QString>
#include <optional>

namespace hourlune {

// A status line typed and not yet taken by the backend, kept across runs so that quitting
// before the server answers loses nothing.
struct UnsentStatus {
    QString userId;
    QString status;
    // The status the backend held when the typing began: a different one there later means it
    // was changed elsewhere meanwhile.
    QString base;

    bool operator==(const UnsentStatus &other) const = default;
};

class UnsentStatusRepository {
public:
    virtual ~UnsentStatusRepository() = default;
    virtual std::optional<UnsentStatus> read() = 0;
    // Written through at once (a quit right after must not lose it).
    virtual void write(const UnsentStatus &unsent) = 0;
    virtual void clear() = 0;
};

} // namespace hourlune
