// DemoScene.h: a tiny scene that exercises the engine in a window and headless from the same code.
//
// Coloured boxes drift and bounce inside the design screen (frame steps), one pulses through a task
// (timed waits), a tap adds a box where it lands (input), the back key quits.
#pragma once

#include "platform/canvas.h"
#include "platform/engine.h"

namespace Quillmoth {

// Builds the demo scene in `engine` and installs a draw handler that draws it on `canvas` (none:
// no drawing). Returns the node that holds the scene.
Node* BuildDemoScene(Engine& engine, Canvas* canvas);

}  // namespace Quillmoth
