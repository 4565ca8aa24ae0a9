/*
 * Keeps a window as a cairo image in memory plus members that a test sets directly. Mouse calls
 * update the pointer and button state first and then hand the event to the client, with a drawing
 * context on the image that lives for that one call. Invalidate only collects damage, which stays
 * until Paint or Render has the client repaint. Time moves only through AdvanceClock, which also
 * fires the timer. Without a client, events are dropped, but pointer, buttons and clock still
 * change.
 */
#include <cairo.h>
#include <cstring>

#include "platform/gui/GuiDrawContext.h"
#include "platform/gui/headless/HeadlessPlatform.h"

namespace platform::gui::headless
{

// Sizes below 1 become 1 for the image and the members alike, so GetPixel's bounds match the
// image. The clamp is repeated because m_image is declared first and so is initialised before
// m_width and m_height have values.
HeadlessWindow::HeadlessWindow(int32_t width, int32_t height, Point screenOrigin)
    : m_image(
          cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width > 0 ? width : 1, height > 0 ? height : 1)),
      m_width(width > 0 ? width : 1), m_height(height > 0 ? height : 1), m_screenOrigin(screenOrigin)
{
}

HeadlessWindow::~HeadlessWindow()
{
    cairo_surface_destroy(m_image);
}

void HeadlessWindow::Invalidate(const Rect& area)
{
    // Clipped to the window, so the area Paint passes on stays within the image.
    m_damage = m_damage.Union(area.Normalized().Intersect(Rect(0, 0, m_width, m_height)));
}

void HeadlessWindow::ShowToolTip(Point screenTopLeft, const char* text)
{
    m_tipShown = true;
    m_tipText = text != nullptr ? text : "";
    m_tipPoint = screenTopLeft;
    ++m_tipShowCount;
}

void HeadlessWindow::HideToolTip()
{
    // Text, point and show count are kept, so a test can still read the last tip after it was
    // hidden.
    m_tipShown = false;
}

bool HeadlessWindow::StartTimer(uint32_t intervalMilliseconds, TimerTick tick, void* data)
{
    // An interval of 0 is refused because AdvanceClock divides by it and steps by it. A refused
    // call leaves an earlier timer running.
    if (!m_selfTimed || tick == nullptr || intervalMilliseconds == 0)
    {
        return false;
    }
    m_timerTick = tick;
    m_timerData = data;
    m_timerInterval = intervalMilliseconds;
    m_timerNext = m_now + intervalMilliseconds;
    return true;
}

void HeadlessWindow::AdvanceClock(uint64_t milliseconds)
{
    const uint64_t target = m_now + milliseconds;
    // Like an event loop's timer, one that fell far behind fires a few times, not once for
    // every instant missed.
    constexpr uint64_t kMaxBacklog = 64;
    // With interval 10 and the next instant 10 ahead, an advance of 1000 leaves a backlog of 990 /
    // 10 = 99. The next instant then moves to 640 before the target, and 65 ticks fire, both ends
    // included.
    if (m_timerTick != nullptr && m_timerNext <= target &&
        (target - m_timerNext) / m_timerInterval > kMaxBacklog)
    {
        m_timerNext = target - kMaxBacklog * m_timerInterval;
    }
    // A tick may stop or restart the timer (the editor closing inside its idle).
    while (m_timerTick != nullptr && m_timerNext <= target)
    {
        // During a tick the clock shows the tick's own instant. The next instant is set before the
        // call, so a StartTimer made inside the tick is not overwritten afterwards.
        m_now = m_timerNext;
        m_timerNext += m_timerInterval;
        m_timerTick(m_timerData);
    }
    m_now = target;
}

void HeadlessWindow::Press(Point where, int32_t buttons)
{
    // Set before the event goes out, so a client that asks the window for pointer or buttons while
    // handling it sees this press. The buttons stay held until Release or SetButtons.
    m_pointer = where;
    m_buttons = buttons;
    if (m_client != nullptr)
    {
        DrawContext context(m_image, this);
        m_client->OnMouseDown(context, where, buttons);
    }
}

bool HeadlessWindow::Wheel(Point where, float distance)
{
    m_pointer = where;
    if (m_client == nullptr)
    {
        return false;
    }
    DrawContext context(m_image, this);
    return m_client->OnWheel(context, where, distance);
}

int32_t HeadlessWindow::Key(const KeyEvent& key)
{
    return m_client != nullptr ? m_client->OnKeyDown(key) : -1;
}

void HeadlessWindow::Idle()
{
    if (m_client != nullptr)
    {
        DrawContext context(m_image, this);
        m_client->OnIdle(context);
    }
}

void HeadlessWindow::Paint()
{
    const Rect damage = m_damage;
    // Cleared before painting, so an Invalidate made during OnPaint is kept for the next Paint.
    m_damage = Rect();
    if (m_client != nullptr && !damage.IsEmpty())
    {
        DrawContext context(m_image, this);
        m_client->OnPaint(context, damage);
    }
}

void HeadlessWindow::Render()
{
    m_damage = Rect();
    if (m_client != nullptr)
    {
        DrawContext context(m_image, this);
        m_client->OnPaint(context, Rect(0, 0, m_width, m_height));
    }
}

uint32_t HeadlessWindow::GetPixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
    {
        return 0;
    }
    // Drawing that cairo still holds back has to reach memory before the bytes are read.
    cairo_surface_flush(m_image);
    const unsigned char* data = cairo_image_surface_get_data(m_image);
    const int stride = cairo_image_surface_get_stride(m_image);
    uint32_t pixel;
    // Rows are stride bytes apart, which may be more than 4 * width. Cairo keeps an ARGB32 pixel
    // as a 32-bit word in native byte order, so copying the four bytes gives 0xAARRGGBB on either
    // kind of machine.
    std::memcpy(&pixel, data + size_t(y) * size_t(stride) + size_t(x) * 4u, sizeof pixel);
    return pixel;
}

bool HeadlessWindow::SavePng(const std::string& path) const
{
    cairo_surface_flush(m_image);
    return cairo_surface_write_to_png(m_image, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace platform::gui::headless
