// The editor toolkit core over cairo (no window system): geometry, colours, bitmaps,
// draw contexts, views, the frame, and the window interface the backends implement.
#pragma once

#include "platform/gui/GuiBitmap.h"
#include "platform/gui/GuiColor.h"
#include "platform/gui/GuiDrawContext.h"
#include "platform/gui/GuiGeometry.h"
#include "platform/gui/GuiResources.h"
#include "platform/gui/GuiView.h"
#include "platform/gui/GuiWindow.h"
