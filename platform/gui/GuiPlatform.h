// The editor toolkit core over cairo (no window system): geometry, colours, bitmaps,
// draw contexts, views, the frame, and the window and dialog-service interfaces the
// backends implement.
#pragma once

namespace platform::gui
{
} // namespace platform::gui
