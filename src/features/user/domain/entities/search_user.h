#pragma once

#include <QString>
#include <optional>

namespace hourlune {

// A user found by the e-mail search.
struct SearchUser {
    QString id;
    QString name;
    QString email;
    std::optional<QString> avatar;

    bool operator==(const SearchUser &other) const = default;
};

} // namespace hourlune
