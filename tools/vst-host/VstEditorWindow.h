#pragma once
// The editor mode of vst-host: the plug-in's editor in a top-level X11 window of the host's
// own, driven as Linux VST hosts drive it. effEditGetRect gives the size, effEditOpen gets
// the window's id as its parent, effEditIdle comes every 15 ms while the host also plays
// silence through processReplacing, then the window is grabbed (XGetImage, children
// included) and effEditClose ends it. Main thread only.

#include <functional>
#include <string>

#include "tools/vst-host/VstHost.h"

namespace zvb::vsthost
{

struct EditorRun
{
    double seconds = 1.0;
    int blockFrames = 512;
    std::string pngPath;
};

// Opens the editor of the opened and resumed effect, idles it and writes the grab; false
// with error set when there is no display, no editor, the editor does not open or the
// picture cannot be written. The editor is closed in every case.
// play processes one block of stereo frames (the host's audio between two idles).
using PlayBlock = std::function<void(float** inputs, float** outputs, int frames)>;
bool RunEditor(VstHost& host, const EditorRun& run, const PlayBlock& play, std::string& error);

} // namespace zvb::vsthost
