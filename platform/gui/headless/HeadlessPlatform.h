// The headless window backend used by tests: an image surface, scripted pointer,
// buttons, wheel, keys and clock, PNG snapshots.
#pragma once

namespace platform::gui::headless
{
} // namespace platform::gui::headless
