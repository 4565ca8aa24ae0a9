/*
 * Plays the host for views: windows, panes, handlers and timers are heap records in vectors, and
 * each record's address, cast to an opaque type, is its handle. The static functions fill the
 * Services table with this object as context, so calls through the table work on the same vectors
 * that the public methods read. A handle is compared with the kept addresses before its record is
 * used. Handlers run synchronously inside SendEvent and timer callbacks inside AdvanceClock, and
 * both may change the vectors while those loops are under way.
 */
#include "platform/ui/UiHost.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>

namespace platform::ui
{

namespace
{

// Due time of a one-shot timer that has fired. Its record stays in the list and counts in
// TimerCount until RemoveTimer; SetTimerNextFire can arm it again.
constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

// Seconds to whole microseconds; negative, NaN and huge values are clamped.
uint64_t Microseconds(double seconds)
{
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(seconds > 0.0))
        return 0;
    if (seconds > 1.0e9)
        return uint64_t{1000000000} * 1000000u;
    // Rounds to the nearest: 0.0166667 s gives 16667, where a plain cast would give 16666.
    return static_cast<uint64_t>(std::llround(seconds * 1.0e6));
}

// Takes the first line of the procfs entry; if it cannot be read, the name stays empty.
std::string OwnProcessName()
{
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

} // namespace

// The record's address is the Window handle, so it is held by unique_ptr and stays put when the
// vector grows. The image and context are raw cairo references that DisposeWindow releases;
// erasing the record alone would leak them.
struct HostUi::WindowRecord
{
    int32_t width;
    int32_t height;
    uint32_t attributes;
    bool visible = true;
    void* editorHandle;
    cairo_surface_t* image;
    cairo_t* context;
};

// The window pointer does not own. It stays valid because DisposeWindow erases a window's panes
// before the window itself.
struct HostUi::PaneRecord
{
    WindowRecord* window;
    Rect bounds;
};

// The target is a window or pane address used only for comparison. The types are a copy, so the
// installer's array need not outlive the call.
struct HostUi::HandlerRecord
{
    void* target;
    std::vector<EventTypeSpec> types;
    EventHandlerProc proc;
    void* userData;
};

// Times are absolute on the host's clock; an interval of 0 means the timer fires once.
struct HostUi::TimerRecord
{
    TimerProc proc;
    void* userData;
    uint64_t nextMicroseconds;
    uint64_t intervalMicroseconds;
};

HostUi::HostUi() : m_processName(OwnProcessName())
{
    // Filled by position, so this order must follow the members of Services. The table holds this
    // object's address, which a copied HostUi would carry over unchanged; hence the deleted copy
    // operations.
    m_services = Services{this,         IsWindow,         WindowAttributes, IsWindowVisible,
                          EditorHandle, WindowContext,    CreatePane,       SetPaneSize,
                          DisposePane,  InstallHandler,   RemoveHandler,    SendEvent,
                          InstallTimer, SetTimerNextFire, RemoveTimer,      ProcessName};
}

HostUi::~HostUi()
{
    // Each call erases the last record, which ends the loop and releases the window's cairo
    // objects.
    while (!m_windows.empty())
        DisposeWindow(reinterpret_cast<Window*>(m_windows.back().get()));
}

Window* HostUi::CreateWindow(int32_t width, int32_t height, uint32_t attributes, void* editorHandle)
{
    auto record = std::make_unique<WindowRecord>();
    // Sizes below 1 become 1, so the image always has at least one pixel.
    record->width = std::max(width, 1);
    record->height = std::max(height, 1);
    record->attributes = attributes;
    record->image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, record->width, record->height);
    record->context = cairo_create(record->image);
    auto* window = reinterpret_cast<Window*>(record.get());
    record->editorHandle = editorHandle != nullptr ? editorHandle : window;
    m_windows.push_back(std::move(record));
    return window;
}

void HostUi::DisposeWindow(Window* window)
{
    WindowRecord* record = FindWindow(window);
    if (record == nullptr)
        return;
    // Panes go before the window because they point to its record. The iterator moves on by itself
    // only when nothing was erased, since erase already returns the next element.
    for (auto it = m_panes.begin(); it != m_panes.end();)
    {
        if ((*it)->window == record)
        {
            RemoveHandlersOn(it->get());
            it = m_panes.erase(it);
        }
        else
        {
            ++it;
        }
    }
    RemoveHandlersOn(record);
    // The context holds its own reference to the image, so both the context and the reference from
    // creation must be dropped.
    cairo_destroy(record->context);
    cairo_surface_destroy(record->image);
    m_windows.erase(std::find_if(m_windows.begin(), m_windows.end(),
                                 [&](const auto& kept) { return kept.get() == record; }));
}

void HostUi::SetVisible(Window* window, bool visible)
{
    if (WindowRecord* record = FindWindow(window))
        record->visible = visible;
}

cairo_surface_t* HostUi::GetImage(Window* window) const
{
    WindowRecord* record = FindWindow(window);
    if (record == nullptr)
        return nullptr;
    // Completes pending drawing so the pixels can be read directly. The window keeps ownership:
    // the caller must not destroy the surface.
    cairo_surface_flush(record->image);
    return record->image;
}

uint32_t HostUi::GetPixel(Window* window, int32_t x, int32_t y) const
{
    WindowRecord* record = FindWindow(window);
    if (record == nullptr || x < 0 || y < 0 || x >= record->width || y >= record->height)
        return 0;
    cairo_surface_flush(record->image);
    const unsigned char* data = cairo_image_surface_get_data(record->image);
    const int stride = cairo_image_surface_get_stride(record->image);
    uint32_t pixel;
    // Rows lie stride bytes apart and a pixel takes 4 bytes: with a stride of 400, pixel (3, 2)
    // starts at byte 812. The colours are premultiplied by alpha, as cairo stores them.
    std::memcpy(&pixel,
                data + static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x) * 4u,
                sizeof pixel);
    return pixel;
}

bool HostUi::SavePng(Window* window, const std::string& path) const
{
    cairo_surface_t* image = GetImage(window);
    return image != nullptr && cairo_surface_write_to_png(image, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

std::vector<Pane*> HostUi::PanesOf(Window* window) const
{
    // An unknown window gives an empty list, because no pane has a null window.
    std::vector<Pane*> panes;
    for (const auto& pane : m_panes)
        if (pane->window == FindWindow(window))
            panes.push_back(reinterpret_cast<Pane*>(pane.get()));
    return panes;
}

Rect HostUi::PaneBounds(Pane* pane) const
{
    const PaneRecord* record = FindPane(pane);
    return record != nullptr ? record->bounds : Rect{};
}

std::vector<std::vector<EventTypeSpec>> HostUi::HandlersOn(void* target) const
{
    std::vector<std::vector<EventTypeSpec>> lists;
    for (const auto& handler : m_handlers)
        if (handler->target == target)
            lists.push_back(handler->types);
    return lists;
}

size_t HostUi::HandlerCount() const
{
    return m_handlers.size();
}

size_t HostUi::TimerCount() const
{
    return m_timers.size();
}

void HostUi::AdvanceClock(uint64_t microseconds)
{
    // From 0, advancing by 25000 with a timer due at 10000 and repeating every 10000 fires it at
    // 10000 and 20000, then leaves the clock at 25000 and the timer due at 30000.
    const uint64_t end = m_nowMicroseconds + microseconds;
    for (;;)
    {
        // The earliest timer due by the end; the first installed among equals.
        TimerRecord* due = nullptr;
        // Searched anew after each callback, so timers installed or moved by a callback still fire
        // in this advance if they fall due by its end.
        for (const auto& timer : m_timers)
            if (timer->nextMicroseconds <= end &&
                (due == nullptr || timer->nextMicroseconds < due->nextMicroseconds))
                due = timer.get();
        if (due == nullptr)
            break;
        // During the callback the clock stands at the due time, so delays set there count from
        // that moment and not from the end of the advance.
        m_nowMicroseconds = due->nextMicroseconds;
        // Set before the call so that a next fire time chosen by the callback wins. After the call
        // the record may be gone and must not be touched.
        due->nextMicroseconds =
            due->intervalMicroseconds > 0 ? m_nowMicroseconds + due->intervalMicroseconds : kNever;
        // The callback may set the next fire time, remove its timer or any other.
        due->proc(reinterpret_cast<Timer*>(due), due->userData);
    }
    m_nowMicroseconds = end;
}

HostUi::WindowRecord* HostUi::FindWindow(const void* window) const
{
    // The handle is compared, not dereferenced, so null or an unknown address gives null.
    for (const auto& record : m_windows)
        if (record.get() == window)
            return record.get();
    return nullptr;
}

HostUi::PaneRecord* HostUi::FindPane(const void* pane) const
{
    for (const auto& record : m_panes)
        if (record.get() == pane)
            return record.get();
    return nullptr;
}

void HostUi::RemoveHandlersOn(const void* target)
{
    // Must run before the target's record is freed, as handlers keep nothing but its address.
    m_handlers.erase(std::remove_if(m_handlers.begin(), m_handlers.end(),
                                    [&](const auto& handler) { return handler->target == target; }),
                     m_handlers.end());
}

// ---- the services

bool HostUi::IsWindow(void* context, const Window* window)
{
    return static_cast<HostUi*>(context)->FindWindow(window) != nullptr;
}

uint32_t HostUi::WindowAttributes(void* context, Window* window)
{
    const WindowRecord* record = static_cast<HostUi*>(context)->FindWindow(window);
    return record != nullptr ? record->attributes : 0;
}

bool HostUi::IsWindowVisible(void* context, Window* window)
{
    const WindowRecord* record = static_cast<HostUi*>(context)->FindWindow(window);
    return record != nullptr && record->visible;
}

void* HostUi::EditorHandle(void* context, Window* window)
{
    const WindowRecord* record = static_cast<HostUi*>(context)->FindWindow(window);
    return record != nullptr ? record->editorHandle : nullptr;
}

cairo_t* HostUi::WindowContext(void* context, Window* window)
{
    const WindowRecord* record = static_cast<HostUi*>(context)->FindWindow(window);
    return record != nullptr ? record->context : nullptr;
}

Pane* HostUi::CreatePane(void* context, Window* window, Rect bounds)
{
    auto* self = static_cast<HostUi*>(context);
    WindowRecord* record = self->FindWindow(window);
    if (record == nullptr || self->m_panesFail)
        return nullptr;
    self->m_panes.push_back(std::make_unique<PaneRecord>(PaneRecord{record, bounds}));
    return reinterpret_cast<Pane*>(self->m_panes.back().get());
}

void HostUi::SetPaneSize(void* context, Pane* pane, int32_t width, int32_t height)
{
    if (PaneRecord* record = static_cast<HostUi*>(context)->FindPane(pane))
    {
        // The top-left corner stays: with left at 10, a width of 50 puts right at 60, and a
        // negative width puts it at 10.
        record->bounds.right = record->bounds.left + std::max(width, 0);
        record->bounds.bottom = record->bounds.top + std::max(height, 0);
    }
}

void HostUi::DisposePane(void* context, Pane* pane)
{
    auto* self = static_cast<HostUi*>(context);
    if (self->FindPane(pane) == nullptr)
        return;
    self->RemoveHandlersOn(pane);
    self->m_panes.erase(std::find_if(self->m_panes.begin(), self->m_panes.end(),
                                     [&](const auto& kept)
                                     { return kept.get() == static_cast<void*>(pane); }));
}

OSStatus HostUi::InstallHandler(void* context, void* target, const EventTypeSpec* types, uint32_t count,
                                EventHandlerProc proc, void* userData, EventHandler** handler)
{
    auto* self = static_cast<HostUi*>(context);
    // Cleared first, so a refused install leaves the caller with null.
    if (handler != nullptr)
        *handler = nullptr;
    // A count of 0 is accepted even with null types; such a handler is counted but matches no
    // event.
    if ((self->FindWindow(target) == nullptr && self->FindPane(target) == nullptr) || proc == nullptr ||
        (types == nullptr && count > 0))
        return kParamErr;
    self->m_handlers.push_back(std::make_unique<HandlerRecord>(
        HandlerRecord{target, std::vector<EventTypeSpec>(types, types + count), proc, userData}));
    if (handler != nullptr)
        *handler = reinterpret_cast<EventHandler*>(self->m_handlers.back().get());
    return kNoErr;
}

void HostUi::RemoveHandler(void* context, EventHandler* handler)
{
    auto* self = static_cast<HostUi*>(context);
    self->m_handlers.erase(std::remove_if(self->m_handlers.begin(), self->m_handlers.end(),
                                          [&](const auto& kept)
                                          { return kept.get() == static_cast<void*>(handler); }),
                           self->m_handlers.end());
}

OSStatus HostUi::SendEvent(void* context, void* target, const Event* event)
{
    auto* self = static_cast<HostUi*>(context);
    if (event == nullptr)
        return kParamErr;
    // The pane's window is looked up before any handler runs. Later these addresses are only
    // compared, so a handler may dispose the pane.
    std::vector<void*> targets{target};
    if (const PaneRecord* pane = self->FindPane(target))
        targets.push_back(pane->window);
    else if (self->FindWindow(target) == nullptr)
        return kParamErr;
    for (void* at : targets)
    {
        // The handlers installed last see the event first. A handler may remove handlers.
        std::vector<HandlerRecord*> matching;
        // Collected first because a handler may change the vector and invalidate its iterators.
        // Handlers installed meanwhile on this target miss the event, but those a pane's handler
        // installs on the window get it, since the window's list is built later.
        for (auto it = self->m_handlers.rbegin(); it != self->m_handlers.rend(); ++it)
            if ((*it)->target == at && std::any_of((*it)->types.begin(), (*it)->types.end(),
                                                   [&](const EventTypeSpec& type) {
                                                       return type.eventClass == event->eventClass &&
                                                              type.eventKind == event->eventKind;
                                                   }))
                matching.push_back(it->get());
        for (HandlerRecord* handler : matching)
        {
            // An earlier handler may have freed this record, so its address is looked up before it
            // is used.
            const bool installed = std::any_of(self->m_handlers.begin(), self->m_handlers.end(),
                                               [&](const auto& kept) { return kept.get() == handler; });
            if (!installed)
                continue;
            const OSStatus status = handler->proc(event, handler->userData);
            // Any other answer, an error included, ends delivery: kNoErr from a pane's handler
            // keeps the event from the window.
            if (status != kEventNotHandledErr)
                return status;
        }
    }
    return kEventNotHandledErr;
}

OSStatus HostUi::InstallTimer(void* context, double delaySeconds, double intervalSeconds, TimerProc proc,
                              void* userData, Timer** timer)
{
    auto* self = static_cast<HostUi*>(context);
    if (timer != nullptr)
        *timer = nullptr;
    if (proc == nullptr)
        return kParamErr;
    // With the clock at 2000000, a delay of 0.5 s is due at 2500000. A delay of 0 is due now but
    // waits for the clock loop; AdvanceClock(0) is enough to fire it.
    self->m_timers.push_back(std::make_unique<TimerRecord>(
        TimerRecord{proc, userData, self->m_nowMicroseconds + Microseconds(delaySeconds),
                    Microseconds(intervalSeconds)}));
    if (timer != nullptr)
        *timer = reinterpret_cast<Timer*>(self->m_timers.back().get());
    return kNoErr;
}

void HostUi::SetTimerNextFire(void* context, Timer* timer, double seconds)
{
    auto* self = static_cast<HostUi*>(context);
    // At least 1 microsecond ahead: a callback that keeps asking for 0 would otherwise be due
    // again at the same instant and AdvanceClock would not end. The interval is left as it was.
    for (const auto& kept : self->m_timers)
        if (kept.get() == static_cast<void*>(timer))
            kept->nextMicroseconds = self->m_nowMicroseconds + std::max<uint64_t>(Microseconds(seconds), 1);
}

void HostUi::RemoveTimer(void* context, Timer* timer)
{
    auto* self = static_cast<HostUi*>(context);
    // A callback may remove its own timer this way; an unknown handle removes nothing.
    self->m_timers.erase(std::remove_if(self->m_timers.begin(), self->m_timers.end(),
                                        [&](const auto& kept)
                                        { return kept.get() == static_cast<void*>(timer); }),
                         self->m_timers.end());
}

size_t HostUi::ProcessName(void* context, char* text, size_t size)
{
    const std::string& name = static_cast<HostUi*>(context)->m_processName;
    if (text != nullptr && size > 0)
    {
        // One byte is kept for the terminator: a name of 12 characters in a buffer of 8 is cut to
        // 7, and the returned 12 tells the caller so.
        const size_t length = std::min(name.size(), size - 1);
        std::memcpy(text, name.data(), length);
        text[length] = '\0';
    }
    return name.size();
}

} // namespace platform::ui
