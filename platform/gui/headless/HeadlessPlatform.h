// The headless window backend used by tests: an image surface, scripted pointer,
// buttons, wheel, keys and clock, the last tool tip, PNG snapshots.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gui/GuiWindow.h"

namespace platform::gui::headless
{

// A window that exists only as its image. Events are scripted; painting happens when the
// script asks for it (Paint for the damage, Render for everything), as a window system
// would after damage. The clock starts at a large value so that tests see 64-bit times.
class HeadlessWindow : public Window
{
public:
    static constexpr uint64_t kClockStart = 0x1'0000'0000ull; // past 32 bits of milliseconds

    HeadlessWindow(int32_t width, int32_t height, Point screenOrigin = Point(100, 200));
    // A self-timed window's timer fires as AdvanceClock passes each of its instants.
    HeadlessWindow(int32_t width, int32_t height, bool selfTimed) : HeadlessWindow(width, height)
    {
        m_selfTimed = selfTimed;
    }
    ~HeadlessWindow() override;
    HeadlessWindow(const HeadlessWindow&) = delete;
    HeadlessWindow& operator=(const HeadlessWindow&) = delete;

    // Window.
    void SetClient(WindowClient* client) override { m_client = client; }
    cairo_surface_t* GetImage() override { return m_image; }
    int32_t GetWidth() const override { return m_width; }
    int32_t GetHeight() const override { return m_height; }
    void Invalidate(const Rect& area) override;
    Point GetPointer() const override { return m_pointer; }
    int32_t GetButtons() const override { return m_buttons; }
    bool IsHighlighted() const override { return m_highlighted; }
    Point GetScreenOrigin() const override { return m_screenOrigin; }
    uint64_t NowMilliseconds() const override { return m_now; }
    uint32_t GetDoubleClickMilliseconds() const override { return 400; }
    void ShowToolTip(Point screenTopLeft, const char* text) override;
    void HideToolTip() override;
    bool IsSelfTimed() const override { return m_selfTimed; }
    bool StartTimer(uint32_t intervalMilliseconds, TimerTick tick, void* data) override;
    void StopTimer() override { m_timerTick = nullptr; }
    bool IsTimerRunning() const { return m_timerTick != nullptr; }

    // Script.
    void MovePointer(Point where) { m_pointer = where; }
    // Sets the button word (modifiers included) without an event.
    void SetButtons(int32_t buttons) { m_buttons = buttons; }
    // Moves the pointer, holds the buttons and delivers a press; Release lets go.
    void Press(Point where, int32_t buttons);
    void Release() { m_buttons = 0; }
    bool Wheel(Point where, float distance);
    int32_t Key(const KeyEvent& key);
    void SetHighlighted(bool highlighted) { m_highlighted = highlighted; }
    // Moves the clock on; a running timer fires at each of its instants on the way.
    void AdvanceClock(uint64_t milliseconds);
    // One update pass (the host's idle) drawing into the image.
    void Idle();
    // Repaints the damaged area, or the whole window.
    void Paint();
    void Render();

    // What the script can look at.
    Rect GetDamage() const { return m_damage; }
    bool IsToolTipShown() const { return m_tipShown; }
    const std::string& GetToolTipText() const { return m_tipText; }
    Point GetToolTipPoint() const { return m_tipPoint; }
    int32_t GetToolTipShowCount() const { return m_tipShowCount; }
    // 0xAARRGGBB of one pixel of the image; 0 outside.
    uint32_t GetPixel(int32_t x, int32_t y) const;
    // Writes the image as PNG; false when it cannot be written.
    bool SavePng(const std::string& path) const;

private:
    cairo_surface_t* m_image;
    WindowClient* m_client = nullptr;
    int32_t m_width;
    int32_t m_height;
    Point m_screenOrigin;
    Point m_pointer;
    int32_t m_buttons = 0;
    bool m_highlighted = true;
    uint64_t m_now = kClockStart;
    Rect m_damage;
    bool m_tipShown = false;
    std::string m_tipText;
    Point m_tipPoint;
    int32_t m_tipShowCount = 0;
    bool m_selfTimed = false;
    TimerTick m_timerTick = nullptr;
    void* m_timerData = nullptr;
    uint64_t m_timerInterval = 0;
    uint64_t m_timerNext = 0;
};

} // namespace platform::gui::headless
