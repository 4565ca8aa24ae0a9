#pragma once
// ZVBDrawContext: the framework's facade over a toolkit draw context; every drawing call
// of the framework's controls goes through it. ZVBOffscreenContext adds a drawing surface
// of its own that is copied into another context. ZVBDrawContextGuard pairs a context
// with a control while a text control draws. Main (editor) thread only.

#include <cstdint>
#include <memory>

#include "common/CommonResult.h"
#include "platform/gui/GuiDrawContext.h"
#include "platform/gui/GuiView.h"

namespace ZVBLibrary
{

namespace gui = platform::gui;

inline constexpr CommonResult kZVBErrAlreadyBound = CommonResultCode(0x80160000u);
inline constexpr CommonResult kZVBErrNoBitmapObject = CommonResultCode(0x80160003u);

class ZVBDrawContext
{
public:
    // Wraps context (not owned); throws kCommonErrNoMemory (0x80000003) when it is null.
    explicit ZVBDrawContext(gui::DrawContext* context);
    virtual ~ZVBDrawContext();
    ZVBDrawContext(const ZVBDrawContext&) = delete;
    ZVBDrawContext& operator=(const ZVBDrawContext&) = delete;

    virtual gui::DrawContext* GetContext() const;
    virtual gui::Point GetOffset() const;
    virtual gui::Point GetScreenOffset() const;
    virtual void DrawArc(const gui::Rect& rect, gui::Point from, gui::Point to);
    virtual void DrawEllipse(const gui::Rect& rect);
    virtual void DrawPoint(gui::Point point, gui::Color color);
    virtual void DrawRect(const gui::Rect& rect);
    virtual void DrawString(const char* text, const gui::Rect& rect, bool opaque = false,
                            gui::TextAlign align = gui::TextAlign::kCenter);
    virtual void FillArc(const gui::Rect& rect, gui::Point from, gui::Point to);
    virtual void FillEllipse(const gui::Rect& rect);
    virtual void FillPolygon(const gui::Point* points, int32_t count);
    virtual void FillRect(const gui::Rect& rect);
    virtual void GetClipRect(gui::Rect& rect) const;
    virtual gui::DrawMode GetDrawMode() const;
    virtual gui::Color GetFillColor() const;
    virtual gui::Color GetFontColor() const;
    virtual gui::Color GetFrameColor() const;
    virtual gui::LineStyle GetLineStyle() const;
    virtual int32_t GetLineWidth() const;
    virtual void GetPenPosition(gui::Point& point) const;
    // Toolkit bits: 1 left, 2 middle, 4 right, 8 Shift, 16 Control, 32 Alt, 64 Apple.
    virtual int32_t GetMouseButtons() const;
    virtual void GetMouseLocation(gui::Point& point) const;
    virtual int32_t GetStringWidth(const char* text);
    virtual gui::Window* GetWindow() const;
    virtual void LineTo(gui::Point point);
    virtual void MoveTo(gui::Point point);
    virtual void PolyLine(const gui::Point* points, int32_t count);
    virtual void ResetClipRect();
    virtual void SetClipRect(const gui::Rect& rect);
    virtual void SetDrawMode(gui::DrawMode mode);
    virtual void SetFillColor(gui::Color color);
    virtual void SetFontColor(gui::Color color);
    virtual void SetFrameColor(gui::Color color);
    // Font id 0..7 with a pixel size (<= 0: the id's own) and style 0.
    virtual void SetFont(int32_t fontId, int32_t size = 0);
    virtual void SetLineStyle(gui::LineStyle style);
    virtual void SetLineWidth(int32_t width);
    virtual void SetWindow(gui::Window* window);
    // Never waits for a second click: 0.
    virtual int32_t WaitDoubleClick();
    virtual gui::Color ToToolkitColor(gui::Color color) const;
    virtual gui::Color FromToolkitColor(gui::Color color) const;

    // Bitmap drawing of the toolkit (source clipped to the bitmap).
    void DrawBitmap(const gui::Bitmap* bitmap, const gui::Rect& rect, gui::Point offset = gui::Point(),
                    bool transparent = false);
    // Font with text face bits (gui::kBoldFace ...).
    void SetFontFace(int32_t fontId, int32_t size, int32_t faceBits);

protected:
    ZVBDrawContext() = default;
    void SetWrapped(gui::DrawContext* context) { m_context = context; }

private:
    gui::DrawContext* m_context = nullptr;
};

class ZVBOffscreenContext : public ZVBDrawContext
{
public:
    // A surface of width x height filled with background, drawing for frame's window (frame
    // may be null); throws kCommonErrNoMemory (0x80000003) for sides <= 0 or above 8192 or
    // when the surface cannot be made.
    ZVBOffscreenContext(gui::Frame* frame, int32_t width, int32_t height, gui::Color background);
    ~ZVBOffscreenContext() override;

    virtual gui::OffscreenContext* GetOffscreen() const;
    // Copies the off-screen picture (from source onwards) into rect of destination.
    virtual void CopyFrom(ZVBDrawContext& destination, const gui::Rect& rect,
                          gui::Point source = gui::Point());
    virtual int32_t GetHeight() const;
    virtual int32_t GetWidth() const;

private:
    std::unique_ptr<gui::OffscreenContext> m_offscreen; // always owned
};

// The object a guard may own; text controls never set one.
class ZVBGuardedObject
{
public:
    virtual ~ZVBGuardedObject() = default;
};

class ZVBDrawContextGuard
{
public:
    ZVBDrawContextGuard() = default;
    ~ZVBDrawContextGuard() { Release(); }
    ZVBDrawContextGuard(const ZVBDrawContextGuard&) = delete;
    ZVBDrawContextGuard& operator=(const ZVBDrawContextGuard&) = delete;

    // Throws kZVBErrAlreadyBound when bound already (the first binding stays) and
    // kCommonErrNoMemory (0x80000003) when an argument is null.
    void Bind(ZVBDrawContext* context, gui::View* control)
    {
        if (m_context != nullptr || m_control != nullptr)
        {
            throw kZVBErrAlreadyBound;
        }
        if (context == nullptr || control == nullptr)
        {
            throw kCommonErrNoMemory;
        }
        m_context = context;
        m_control = control;
    }
    // Throws kCommonErrNoMemory when nothing is bound.
    void Unbind()
    {
        if (m_context == nullptr)
        {
            throw kCommonErrNoMemory;
        }
        m_context = nullptr;
        m_control = nullptr;
    }
    ZVBDrawContext* GetContext() const { return m_context; }
    gui::View* GetControl() const { return m_control; }
    void SetOwned(ZVBGuardedObject* owned)
    {
        delete m_owned;
        m_owned = owned;
    }
    // Deletes the owned object and clears all three fields; safe on every exit path.
    void Release() noexcept
    {
        delete m_owned;
        m_owned = nullptr;
        m_context = nullptr;
        m_control = nullptr;
    }

private:
    ZVBGuardedObject* m_owned = nullptr;
    ZVBDrawContext* m_context = nullptr;
    gui::View* m_control = nullptr;
};

} // namespace ZVBLibrary
