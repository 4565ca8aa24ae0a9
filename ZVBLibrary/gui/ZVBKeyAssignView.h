#pragma once
// The two overlay panels the editor shows while the user assigns a keyboard shortcut
// (ZVBKeyAssignView) or a MIDI controller (ZVBMidiAssignView) to a parameter: the
// parameter's name, two lines of instructions and the assignment (the one just made, or
// the present one). A click anywhere on a panel closes it through the editor.
// Main thread only: texts from other threads reach a panel through the editor's idle.

#include <cstdint>
#include <string>

#include "platform/gui/GuiBitmap.h"
#include "platform/gui/GuiColor.h"
#include "platform/gui/GuiView.h"

namespace ZVBLibrary
{

class ZVBVstEditor;

// How a product places a panel: nine 32-bit words, owned by the product's configuration.
// Colours are 0xRRGGBB; bitmapId 0 means none (the rectangle is then filled with the frame
// colour); font is a toolkit font id (an unknown one takes the default).
struct ZVBAssignLayout
{
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    uint32_t frameColour;
    uint32_t fontColour;
    int32_t bitmapId;
    int32_t font;
    int32_t transparent;
};

class ZVBKeyAssignView : public platform::gui::View
{
public:
    // Null for a null editor or layout, a missing bitmap, or no bitmap and a width or height
    // of 0 or less.
    static ZVBKeyAssignView* Create(ZVBVstEditor* editor, const ZVBAssignLayout* layout);

    ZVBKeyAssignView(ZVBVstEditor* editor, const platform::gui::Rect& size, const ZVBAssignLayout& layout,
                     platform::gui::Bitmap* bitmap);

    // Each stores the text (null as "") and marks the panel dirty only when it changed;
    // answers whether it did.
    virtual bool SetCurrentText(const char* text);
    virtual bool SetNewText(const char* text);
    virtual bool SetParameterName(const char* text);

    void draw(platform::gui::DrawContext& context) override;
    platform::gui::MouseResult mouse(platform::gui::DrawContext& context, platform::gui::Point where,
                                     int32_t buttons) override;
    void update(platform::gui::DrawContext& context) override;

    const std::string& GetCurrentText() const { return m_currentText; }
    const std::string& GetNewText() const { return m_newText; }
    const std::string& GetParameterName() const { return m_parameterName; }
    int32_t GetFont() const { return m_font; }

protected:
    // The title's format (one %s, the parameter name) and the two instruction lines.
    virtual const char* TitleFormat() const { return "Keyboard Shortcut \"%s\""; }
    virtual const char* FirstLine() const { return "Enter shortcut to be assigned to this control."; }
    virtual const char* SecondLine() const { return "Hit 'Esc' or click to cancel."; }

    ZVBVstEditor* m_editor;

private:
    static bool Store(std::string& stored, const char* text);

    std::string m_parameterName;
    std::string m_currentText;
    std::string m_newText;
    int32_t m_font;
    bool m_opaque;
    platform::gui::Color m_frameColour;
    platform::gui::Color m_fontColour;
    platform::gui::BitmapRef m_bitmap;
};

class ZVBMidiAssignView : public ZVBKeyAssignView
{
public:
    static ZVBMidiAssignView* Create(ZVBVstEditor* editor, const ZVBAssignLayout* layout);

    using ZVBKeyAssignView::ZVBKeyAssignView;

    platform::gui::MouseResult mouse(platform::gui::DrawContext& context, platform::gui::Point where,
                                     int32_t buttons) override;

protected:
    const char* TitleFormat() const override { return "Midi Learn \"%s\""; }
    const char* FirstLine() const override
    {
        return "Move Midi-Control that should be assigned to this parameter.";
    }
    const char* SecondLine() const override { return "Click to exit."; }
};

} // namespace ZVBLibrary
