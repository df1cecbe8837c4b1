#pragma once

#include "features/diagnostics/log_model.h"

#include <QtQml/qqml.h>

namespace hourlune {

// `LogModel { }` in QML: the in-app log viewer's rows.
struct LogModelForeign {
    Q_GADGET
    QML_FOREIGN(hourlune::LogModel)
    QML_NAMED_ELEMENT(LogModel)
};

} // namespace hourlune
