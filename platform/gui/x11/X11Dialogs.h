#pragma once
// The dialog services on X11, on the editor's own Display connection. Pop-up menus (with
// their cascades) and the entry box are override-redirect windows holding pointer and
// keyboard grabs; the alert and the file chooser are transient windows of the parent. All
// of them are drawn by the toolkit's cairo renderer (platform/gui/DialogDrawing.h), so
// their pixels equal the headless renderings.
//
// Each modal loop takes only the events of its own windows from the connection; events of
// the editor's windows stay queued, so the editor is never re-entered while a dialog is
// open. A grab that cannot be had cancels the question. A parent window is an X11 window
// id. Main thread only (the thread that owns the connection).

#include "platform/gui/DialogServices.h"

typedef struct _XDisplay Display;
typedef struct _cairo_surface cairo_surface_t;

namespace platform::gui::x11
{

// Copies an image's pixels as they are (no blending) to an xlib surface, which writes them in
// its window's visual and depth, and flushes the surface.
void CopyImageToXlibSurface(cairo_surface_t* target, cairo_surface_t* image);

class X11DialogServices final : public DialogServices, MenuPresenter, TextEntry, FileChooser, Alert
{
public:
    // display is not owned and must outlive the set.
    explicit X11DialogServices(Display* display);

    MenuPresenter& Menus() override { return *this; }
    TextEntry& Entry() override { return *this; }
    FileChooser& Files() override { return *this; }
    Alert& Alerts() override { return *this; }

    MenuSelection Present(DialogWindow parent, int32_t x, int32_t y, bool windowCoordinates,
                          const std::vector<MenuSpec>& menus) override;
    int32_t Run(DialogWindow parent, const EntryRect& rect, std::string& text, EntryKeyRule rule) override;
    TextSize Measure(const char* text, int32_t fontId) override;
    bool Open(const FileRequest& request, std::string& chosenPath) override;
    bool Save(const FileRequest& request, std::string& chosenFolder, std::string& chosenName) override;
    int32_t Show(DialogWindow parent, AlertKind kind, const std::string& text,
                 const std::vector<std::string>& buttons) override;

private:
    // The chooser's loop for both questions: true with the folder and the entry or name.
    bool RunChooser(const FileRequest& request, bool save, std::string& folder, std::string& name);

    Display* m_display;
};

} // namespace platform::gui::x11
