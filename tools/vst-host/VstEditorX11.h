#pragma once
// The host's side of a plug-in editor on X11, as a VST 2.x host on Linux gives it: asks
// the editor's size (effEditGetRect), makes a top-level window of that size on a
// connection of its own, opens the editor in it (effEditOpen with the window's id), drives
// it with effEditIdle (every 15 ms while IdleFor runs), reads the editor's child window
// back with XGetImage, and closes it (effEditClose) before the window goes. Main thread
// only (the host's editor thread).

#include <cstdint>
#include <functional>
#include <string>

#include "tools/vst-host/VstHost.h"

typedef struct _XDisplay Display;
typedef struct _cairo_surface cairo_surface_t;

namespace zvb::vsthost
{

// A window's pixels as an opaque ARGB32 image (the caller destroys it), each channel of the
// window's TrueColor visual widened to 8 bits; null also for a window not wholly on the
// screen.
cairo_surface_t* GrabX11Window(Display* display, unsigned long window);

class X11EditorSession
{
public:
    // Opens the editor at (x, y) on the screen; IsOpen() false with error set when there
    // is no display, the plug-in has no editor or refuses to open.
    X11EditorSession(VstHost& host, std::string& error, int x = 40, int y = 40);
    // Closes the editor (unless closed), then destroys the window.
    ~X11EditorSession();
    X11EditorSession(const X11EditorSession&) = delete;
    X11EditorSession& operator=(const X11EditorSession&) = delete;

    bool IsOpen() const { return m_open; }
    Display* GetDisplay() const { return m_display; }
    unsigned long GetParent() const { return m_parent; }
    // The editor's window: the parent's first child, 0 for none.
    unsigned long GetChild() const;
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    void Idle(int times = 1);
    // effEditIdle every 15 ms for the time given.
    void IdleFor(int milliseconds);
    // The editor window's pixels as an opaque ARGB32 image (the caller destroys it), or null.
    cairo_surface_t* Grab() const;
    bool SavePng(const std::string& path) const;
    // effEditClose; the window stays until the session goes.
    void Close();

private:
    VstHost& m_host;
    Display* m_display = nullptr;
    unsigned long m_parent = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_open = false;
};

struct EditorRun
{
    double seconds = 1.0;
    int blockFrames = 512;
    std::string pngPath;
};

// The editor mode of vst-host: opens the editor of the opened and resumed effect in a
// session at (0, 0), idles it every 15 ms for run.seconds while play processes one block of
// silence between two idles (the host's audio), then writes the editor window's grab as a
// PNG. False with error set when there is no display, no editor, the editor does not open
// or the picture cannot be written. The editor is closed in every case.
using PlayBlock = std::function<void(float** inputs, float** outputs, int frames)>;
bool RunEditor(VstHost& host, const EditorRun& run, const PlayBlock& play, std::string& error);

} // namespace zvb::vsthost
