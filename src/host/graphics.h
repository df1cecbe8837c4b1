#pragma once

#include <QString>

namespace hourlune {

// Whether a GPU can draw for this user: a DRM device (render node or card) it may open, and no
// request for software GL.
bool hasGpu(const QString &driDirectory = QStringLiteral("/dev/dri"));

// Picks Qt Quick's renderer before the first window. Without a GPU, OpenGL is Mesa's CPU
// rasterizer, which JIT-compiles every shader through LLVM (some 45 MiB of memory and a render
// thread) to draw a 360x640 popover; Qt Quick's own software renderer draws the same on the CPU
// with a fraction of that. A backend chosen through Qt's environment variables is kept.
void chooseSceneGraphBackend();

} // namespace hourlune
