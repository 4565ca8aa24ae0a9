/*
 * Draws and operates a picture button tied to a parameter, in radio, bit toggle, toggle or
 * momentary mode. Create fetches the pictures and sizes the view, IsOn decides which picture
 * shows, and a mouse event changes the value, redraws and then reports the change. Toggle and
 * momentary buttons judge their state by the control's own value, while radio and bit buttons read
 * the parameter's integer, so buttons sharing a parameter can show different states.
 */
#include "ZVBLibrary/gui/ZVBRadioButton.h"

#include "ZVBLibrary/ZVBParameter.h"
#include "ZVBLibrary/gui/ZVBControlFactory.h"
#include "ZVBLibrary/gui/ZVBPictureList.h"
#include "ZVBLibrary/gui/ZVBVstEditor.h"

namespace ZVBLibrary
{

namespace gui = platform::gui;

namespace
{

bool IsMode(int32_t mode, ZVBRadioMode which)
{
    return mode == static_cast<int32_t>(which);
}

} // namespace

ZVBRadioButton* ZVBRadioButton::Create(ZVBVstEditor* editor, int32_t x, int32_t y, int32_t tag,
                                       int32_t onBitmapId, int32_t offBitmapId, int32_t mode,
                                       bool backgroundOffset)
{
    gui::Bitmap* on = ZVBPictureList::GetBitmap(onBitmapId);
    if (editor == nullptr || on == nullptr)
        return nullptr;
    gui::Bitmap* off = offBitmapId != 0 ? ZVBPictureList::GetBitmap(offBitmapId) : nullptr;
    // Without an off picture the on picture holds two stacked frames, off above on, and the view
    // is one frame high: a picture 40 pixels high gives a view of 20.
    const int32_t height = offBitmapId == 0 ? on->GetHeight() / 2 : on->GetHeight();
    auto* button = new ZVBRadioButton(gui::Rect::FromSize(x, y, on->GetWidth(), height).Normalized(), editor,
                                      tag, on, off, mode, backgroundOffset);
    return ZVBRegisterControl(editor, button, false);
}

ZVBRadioButton::ZVBRadioButton(const gui::Rect& size, ZVBVstEditor* editor, int32_t tag,
                               gui::Bitmap* onBitmap, gui::Bitmap* offBitmap, int32_t mode,
                               bool backgroundOffset)
    : ZVBControl(size, tag), m_mode(mode), m_backgroundOffset(backgroundOffset), m_on(onBitmap),
      m_off(offBitmap)
{
    Attach(editor);
}

bool ZVBRadioButton::IsOn()
{
    if (IsMode(m_mode, ZVBRadioMode::kToggle) || IsMode(m_mode, ZVBRadioMode::kMomentary))
        return m_value >= 0.5f;
    ZVBParameterBase* parameter = GetParameter(-1);
    if (parameter == nullptr)
        return false;
    if (IsMode(m_mode, ZVBRadioMode::kRadio))
        return parameter->GetValueInt() == m_buttonValue;
    if (IsMode(m_mode, ZVBRadioMode::kBitToggle))
        return (parameter->GetValueInt() & m_buttonValue) != 0;
    return false;
}

void ZVBRadioButton::draw(gui::DrawContext& context)
{
    // Cleared before the early return, so a hidden button or one without a parameter does not stay
    // dirty.
    setDirty(false);
    if (!isVisible() || !m_on || GetParameter(-1) == nullptr)
        return;
    const gui::Rect& rect = getViewSize();
    const bool on = IsOn();
    if (m_off)
    {
        // With the background offset the off picture is read from the view's own position: a view
        // at (30, 50) shows the part of the picture that starts there.
        if (on)
            context.DrawBitmap(m_on.Get(), rect, gui::Point(), getTransparency());
        else
            context.DrawBitmap(m_off.Get(), rect, m_backgroundOffset ? rect.TopLeft() : gui::Point(),
                               getTransparency());
    }
    else
        context.DrawBitmap(m_on.Get(), rect, gui::Point(0, on ? m_on->GetHeight() / 2 : 0),
                           getTransparency());
    m_oldValue = m_value;
}

bool ZVBRadioButton::onWheel(gui::DrawContext&, gui::Point, float)
{
    return false;
}

int32_t ZVBRadioButton::OnMouseButton(gui::DrawContext& context, gui::Point where, int32_t down)
{
    return OnMouseButtonRadio(context, where, down);
}

int32_t ZVBRadioButton::SetBitmapAt(int32_t index, gui::Bitmap* bitmap)
{
    return SetBitmapRadio(index, bitmap);
}

int32_t ZVBRadioButton::SetBitmapRadio(int32_t index, gui::Bitmap* bitmap)
{
    // A null off picture makes draw use the stacked frames of the on picture; the view keeps its
    // size either way.
    if (index == 0)
        m_off = gui::BitmapRef(bitmap);
    else if (index == 1)
        m_on = gui::BitmapRef(bitmap);
    else
        return kZVBErrBitmapNotSupported;
    return 0;
}

// Answers 1 whether or not anything changed. Momentary is the one mode that also acts on release:
// 1 on press, back to 0 after.
int32_t ZVBRadioButton::OnMouseButtonRadio(gui::DrawContext& context, gui::Point, int32_t down)
{
    const bool press = down == 1;
    if (IsMode(m_mode, ZVBRadioMode::kMomentary) && (press || down == 0))
        SetValue(press ? 1.0f : 0.0f);
    else if (IsMode(m_mode, ZVBRadioMode::kToggle) && press)
        SetValue(m_value >= 0.5f ? 0.0f : 1.0f);
    else if ((IsMode(m_mode, ZVBRadioMode::kRadio) || IsMode(m_mode, ZVBRadioMode::kBitToggle)) && press)
    {
        ZVBParameterBase* parameter = GetParameter(-1);
        if (parameter == nullptr)
            return 1;
        int32_t plain = m_buttonValue;
        if (IsMode(m_mode, ZVBRadioMode::kBitToggle))
        {
            const int32_t current = parameter->GetValueInt();
            // Clears the button's bits when all of them are set, else sets the missing ones. With
            // button value 4, a plain 5 becomes 1, and the next press makes it 5 again.
            plain = (current & m_buttonValue) == m_buttonValue ? current & ~m_buttonValue
                                                               : current | m_buttonValue;
        }
        parameter->SetValue(static_cast<float>(plain));
        // The normalized value is read back from the parameter, so the control follows what the
        // parameter now holds.
        SetValue(parameter->GetNormalized());
    }
    else
        return 1;
    draw(context);
    ReportChange(&context, true, m_tag);
    return 1;
}

} // namespace ZVBLibrary
