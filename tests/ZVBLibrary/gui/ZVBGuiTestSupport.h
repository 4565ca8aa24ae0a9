#pragma once
// Views for the framework's view-tree tests: a probe that records what reaches it and
// counts live instances, and the decoding of the test pictures.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/GuiView.h"

namespace zvbguitest
{

namespace gui = platform::gui;

class Probe : public gui::View
{
public:
    static inline int s_alive = 0;

    explicit Probe(const gui::Rect& size, int32_t answer = 0) : gui::View(size), m_answer(answer)
    {
        ++s_alive;
    }
    ~Probe() override { --s_alive; }

    int32_t notify(gui::View*, const char* message) override
    {
        m_messages.emplace_back(message);
        return m_answer;
    }
    gui::MouseResult mouse(gui::DrawContext&, gui::Point where, int32_t buttons) override
    {
        ++m_presses;
        m_lastButtons = buttons;
        m_lastPress = where;
        if (m_removeSelfOnPress && getParent() != nullptr)
        {
            // Closing itself from its own press: the view must stay valid until we return.
            getParent()->removeView(this);
            m_presses += 100;
        }
        return gui::MouseResult::kHandled;
    }
    void draw(gui::DrawContext& context) override
    {
        ++m_draws;
        if (m_paint)
        {
            context.SetFillColor(m_color);
            context.FillRect(getViewSize());
        }
        setDirty(false);
    }

    int32_t m_answer;
    std::vector<std::string> m_messages;
    int m_presses = 0;
    int m_draws = 0;
    int32_t m_lastButtons = 0;
    gui::Point m_lastPress;
    bool m_removeSelfOnPress = false;
    bool m_paint = false;
    gui::Color m_color;
};

// The frame coordinates that the test background (9001) holds at an image pixel.
inline gui::Point DecodeBackground(uint32_t argb)
{
    const uint32_t r = (argb >> 16) & 255u;
    const uint32_t g = (argb >> 8) & 255u;
    const uint32_t b = argb & 255u;
    return gui::Point(int32_t(r + ((b >> 4) << 8)), int32_t(g + ((b & 15u) << 8)));
}

} // namespace zvbguitest
