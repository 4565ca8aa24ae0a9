/*
 * Shows one of several stacked sub-views, chosen by the integer value of the control's parameter.
 * Create checks the parameter and pictures first, then builds the control and its pages, and
 * registers it last. Drawing, mouse, wheel and hit tests look up the current page at the time of
 * the call and pass the work to it. A switch takes effect in update, which compares that page with
 * m_shown and tells the pages involved that they were attached or removed; m_shown points into
 * m_pages and must be reset before the pages are destroyed.
 */
#include "ZVBLibrary/gui/ZVBMultiPageControl.h"

#include <algorithm>
#include <cmath>

#include "ZVBLibrary/ZVBParameter.h"
#include "ZVBLibrary/ZVBPreset.h"
#include "ZVBLibrary/gui/ZVBControlFactory.h"
#include "ZVBLibrary/gui/ZVBPictureList.h"
#include "ZVBLibrary/gui/ZVBVstEditor.h"

namespace ZVBLibrary
{

namespace gui = platform::gui;

namespace
{

constexpr long kErrNoPage = static_cast<long>(0x80000003u);

bool IsMode(int32_t mode, ZVBPageMode which)
{
    return mode == static_cast<int32_t>(which);
}

} // namespace

int32_t ZVBMultiPageControl::CountPages(const ZVBParameterBase* parameter)
{
    if (parameter == nullptr)
        return 0;
    // One page per whole step: a range of 1 to 4 gives 4 - 1 + 1 = 4 pages. The sum is done in
    // double so that a very wide range cannot overflow an integer.
    const double count = std::floor(static_cast<double>(parameter->GetMax())) -
                         std::floor(static_cast<double>(parameter->GetMin())) + 1.0;
    // Written as a negated range test so that NaN is refused too. The result 0 makes Create give
    // up.
    if (!(count >= 1.0 && count <= kMaxPages))
        return 0;
    return static_cast<int32_t>(count);
}

ZVBMultiPageControl* ZVBMultiPageControl::Create(ZVBVstEditor* editor, gui::Point origin, int32_t tag,
                                                 gui::Point size, int32_t mode, const int32_t* bitmapIds,
                                                 int32_t idCount)
{
    ZVBVstPreset* program = editor != nullptr ? editor->GetCurrentProgram() : nullptr;
    if (program == nullptr)
        return nullptr;
    const int32_t count = CountPages(program->GetParameter(tag));
    if (count == 0)
        return nullptr;
    // The number of pictures the mode calls for: one for an own background, one per page for page
    // bitmaps, otherwise none.
    int32_t needed = 0;
    if (IsMode(mode, ZVBPageMode::kOwnBackground))
        needed = 1;
    else if (IsMode(mode, ZVBPageMode::kPageBitmaps))
        needed = count;
    if (needed > 0 && (bitmapIds == nullptr || idCount < needed))
        return nullptr;
    std::vector<gui::Bitmap*> bitmaps(static_cast<size_t>(count), nullptr);
    // With pictures, the size argument is ignored and the extent grows to the largest width and
    // height: 100 x 40 and 80 x 60 give 100 x 60.
    gui::Point extent = needed > 0 ? gui::Point() : size;
    for (int32_t i = 0; i < needed; ++i)
    {
        bitmaps[i] = ZVBPictureList::GetBitmap(bitmapIds[i]);
        // Nothing has been created yet, so a missing picture needs no cleanup.
        if (bitmaps[i] == nullptr)
            return nullptr;
        extent = gui::Point(std::max(extent.x, bitmaps[i]->GetWidth()),
                            std::max(extent.y, bitmaps[i]->GetHeight()));
    }
    // In this mode the control draws the picture itself, behind whichever page is shown, so the
    // pages get none.
    if (IsMode(mode, ZVBPageMode::kOwnBackground))
        std::fill(bitmaps.begin(), bitmaps.end(), nullptr);
    const gui::Rect rect = gui::Rect::FromSize(origin.x, origin.y, extent.x, extent.y).Normalized();
    auto* control = new ZVBMultiPageControl(rect, editor, tag, mode,
                                            needed > 0 ? ZVBPictureList::GetBitmap(bitmapIds[0]) : nullptr);
    // CreatePages reports failure by throwing; the control is not registered yet, so it can simply
    // be deleted and null returned.
    try
    {
        control->CreatePages(editor, origin, extent, mode, count, bitmaps.data());
    }
    catch (...)
    {
        delete control;
        return nullptr;
    }
    return ZVBRegisterControl(editor, control, false);
}

ZVBMultiPageControl::ZVBMultiPageControl(const gui::Rect& size, ZVBVstEditor* editor, int32_t tag,
                                         int32_t mode, gui::Bitmap* background)
    : ZVBControl(size, tag), m_mode(mode),
      m_background(IsMode(mode, ZVBPageMode::kOwnBackground) ? background : nullptr)
{
    SetTextEntryEnabled(false);
    setTransparency(false);
    Attach(editor);
}

ZVBMultiPageControl::~ZVBMultiPageControl()
{
    // The pages have this control as their owner view, so they are destroyed while it is still
    // whole, and m_shown is reset before its target goes.
    m_shown = nullptr;
    m_pages.clear();
}

int32_t ZVBMultiPageControl::CreatePages(ZVBVstEditor*, gui::Point origin, gui::Point size, int32_t mode,
                                         int32_t count, gui::Bitmap* const* bitmaps)
{
    // Resetting both makes the next update treat the new pages as a first showing and notify them
    // all; an old m_shown would point to a destroyed page.
    m_shown = nullptr;
    m_switched = false;
    m_pages.clear();
    try
    {
        // A negative count is raised to 0, as it would otherwise become a huge size_t.
        m_pages.reserve(static_cast<size_t>(std::max(count, 0)));
        for (int32_t i = 0; i < count; ++i)
        {
            gui::Bitmap* bitmap =
                IsMode(mode, ZVBPageMode::kPageBitmaps) && bitmaps != nullptr ? bitmaps[i] : nullptr;
            // A page with a bitmap takes that bitmap's size, so pages can differ in size although
            // they share one origin.
            const gui::Point extent =
                bitmap != nullptr ? gui::Point(bitmap->GetWidth(), bitmap->GetHeight()) : size;
            auto page = std::make_unique<ZVBSubView>(
                gui::Rect::FromSize(origin.x, origin.y, extent.x, extent.y).Normalized(), bitmap);
            page->SetOwnerView(this);
            m_pages.push_back(std::move(page));
        }
    }
    catch (...)
    {
        // A half-built set is dropped, so after a failure there are no pages rather than too few.
        m_pages.clear();
        throw kErrNoPage;
    }
    return 0;
}

ZVBSubView* ZVBMultiPageControl::GetPage(int32_t i) const
{
    // Also turns the -1 of GetCurrentPageIndex into null.
    if (i < 0 || i >= GetPageCount())
        return nullptr;
    return m_pages[static_cast<size_t>(i)].get();
}

int32_t ZVBMultiPageControl::GetCurrentPageIndex()
{
    const ZVBParameterBase* parameter = GetParameter(-1);
    if (parameter == nullptr)
        return -1;
    // Counted from the minimum: with a minimum other than 0 the value itself would leave the
    // last pages unreachable.
    const double index =
        static_cast<double>(parameter->GetValueInt()) - std::floor(static_cast<double>(parameter->GetMin()));
    // With a minimum of 1, the value 3 gives index 2. A value beyond the built pages gives -1,
    // which means no page.
    if (!(index >= 0.0 && index < GetPageCount()))
        return -1;
    return static_cast<int32_t>(index);
}

gui::View* ZVBMultiPageControl::GetViewAt(gui::Point where)
{
    ZVBSubView* page = GetCurrentPage();
    return page != nullptr ? page->getViewAt(where) : nullptr;
}

void ZVBMultiPageControl::DrawBackground(gui::DrawContext& context, const gui::Rect* area)
{
    const gui::Rect& rect = getViewSize();
    const gui::Rect part = area != nullptr ? area->Intersect(rect) : rect;
    if (part.IsEmpty())
        return;
    if (IsMode(m_mode, ZVBPageMode::kEditorBackground))
    {
        gui::Frame* frame = getFrame();
        // The source offset is the part's position in the frame, so the picture lines up with the
        // frame's own background. For the own background below, the offset counts from this
        // control's corner: with the control at (200, 100), a part at (210, 130) reads from (210,
        // 130) here but from (10, 30) there.
        if (frame != nullptr && frame->getBackground() != nullptr)
            context.DrawBitmap(frame->getBackground(), part, part.TopLeft(), getTransparency());
    }
    else if (IsMode(m_mode, ZVBPageMode::kOwnBackground) && m_background)
        context.DrawBitmap(m_background.Get(), part, gui::Point(part.left - rect.left, part.top - rect.top),
                           getTransparency());
}

void ZVBMultiPageControl::draw(gui::DrawContext& context)
{
    if (isVisible())
    {
        DrawBackground(context, nullptr);
        if (ZVBSubView* page = GetCurrentPage())
            page->draw(context);
    }
    setDirty(false);
}

// Leaves the dirty state alone, unlike draw, because only the part inside update is repainted.
void ZVBMultiPageControl::drawRect(gui::DrawContext& context, const gui::Rect& update)
{
    if (!isVisible() || !getViewSize().Overlaps(update))
        return;
    DrawBackground(context, &update);
    ZVBSubView* page = GetCurrentPage();
    if (page != nullptr && page->getViewSize().Overlaps(update))
        page->drawRect(context, update);
}

gui::MouseResult ZVBMultiPageControl::mouse(gui::DrawContext& context, gui::Point where, int32_t buttons)
{
    ZVBSubView* page = GetCurrentPage();
    if (page == nullptr || !isVisible())
        return gui::MouseResult::kNotHandled;
    return page->mouse(context, where, buttons);
}

bool ZVBMultiPageControl::onWheel(gui::DrawContext& context, gui::Point where, float distance)
{
    ZVBSubView* page = GetCurrentPage();
    return page != nullptr && isVisible() && page->onWheel(context, where, distance);
}

bool ZVBMultiPageControl::hitTest(gui::Point where, int32_t buttons)
{
    ZVBSubView* page = GetCurrentPage();
    return page != nullptr && page->hitTest(where, buttons);
}

void ZVBMultiPageControl::update(gui::DrawContext& context)
{
    // Cleared first, so that below it is the page switch that asks for a redraw and not an older
    // mark.
    setDirty(false);
    SetOldValue(GetValue());
    ZVBSubView* page = GetCurrentPage();
    if (!m_switched)
    {
        // The first switch tells every page where it stands; later ones only the two involved.
        for (const auto& each : m_pages)
            each->notify(this, each.get() == page ? kNotifyParentAttached : kNotifyParentRemoved);
        m_shown = page;
        m_switched = true;
        setDirty(true);
    }
    else if (page != m_shown)
    {
        // The page being left is told before the new one. Either can be null when the parameter's
        // value selects no page.
        if (m_shown != nullptr)
            m_shown->notify(this, kNotifyParentRemoved);
        m_shown = page;
        if (page != nullptr)
            page->notify(this, kNotifyParentAttached);
        setDirty(true);
    }
    if (isDirty())
    {
        if (isVisible())
            draw(context);
        invalidate();
        // Needed for a hidden control, where draw is skipped and has not cleared the state.
        setDirty(false);
    }
    // Runs without a switch as well, so the shown page gets its own updates on each pass.
    if (page != nullptr && isVisible())
        page->update(context);
}

int32_t ZVBMultiPageControl::notify(gui::View* sender, const char* message)
{
    if (message == nullptr)
        return 0;
    // Being attached concerns the shown page alone; other messages go to every page, and the last
    // nonzero answer is returned.
    if (ZVBIsMessage(message, kNotifyParentAttached))
    {
        ZVBSubView* page = GetCurrentPage();
        return page != nullptr ? page->notify(sender, message) : 0;
    }
    int32_t answer = 0;
    for (const auto& page : m_pages)
        if (const int32_t pageAnswer = page->notify(sender, message); pageAnswer != 0)
            answer = pageAnswer;
    return answer;
}

bool ZVBMultiPageControl::attached(gui::View*)
{
    notify(this, kNotifyParentAttached);
    return true;
}

bool ZVBMultiPageControl::removed(gui::View*)
{
    // Reaches all pages, shown or not, while attached above reaches just the current one.
    notify(this, kNotifyParentRemoved);
    return true;
}

} // namespace ZVBLibrary
