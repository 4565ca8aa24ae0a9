#pragma once
// ZVBMultiPageControl: shows one of N pages (containers of other controls) by the integer
// value of its parameter. Only the current page is drawn and gets presses, wheel turns, hit
// tests and view lookups; pages are told "kNotifyParentAttached" / "kNotifyParentRemoved"
// as they become current or stop being current, so the tool tips on hidden pages stay
// hidden. The control owns its pages: they reach the editor's frame through the control
// but never join a child list. Main (editor) thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "ZVBLibrary/gui/ZVBControl.h"
#include "ZVBLibrary/gui/ZVBViewContainer.h"
#include "platform/gui/GuiBitmap.h"

namespace ZVBLibrary
{

enum class ZVBPageMode : int32_t
{
    kEditorBackground = 0, // pages of the given size over the editor's background
    kOwnBackground = 1,    // one bitmap gives the size and is the control's background
    kPageBitmaps = 2,      // every page has its own bitmap as its background
};

class ZVBMultiPageControl : public ZVBControl
{
public:
    static constexpr int32_t kMaxPages = 64;

    // The parameter with the ID tag in the current program gives the page count,
    // floor(maximum) - floor(minimum) + 1. Mode 1 takes bitmapIds[0], mode 2 one id per page
    // from the idCount ids; other modes take none and draw no background. Null for no
    // program or parameter, a page count below 1 or above kMaxPages, fewer ids than needed,
    // a missing bitmap or a refused registration.
    static ZVBMultiPageControl* Create(ZVBVstEditor* editor, platform::gui::Point origin, int32_t tag,
                                       platform::gui::Point size, int32_t mode, const int32_t* bitmapIds,
                                       int32_t idCount);
    // The page count of a parameter, 0 when it has none in 1..kMaxPages.
    static int32_t CountPages(const ZVBParameterBase* parameter);

    // background: mode 1's bitmap (may be null).
    ZVBMultiPageControl(const platform::gui::Rect& size, ZVBVstEditor* editor, int32_t tag, int32_t mode,
                        platform::gui::Bitmap* background);
    // Deletes the pages.
    ~ZVBMultiPageControl() override;

    // Makes count pages at origin: mode 2's page i over bitmaps[i] and of its size, the
    // others of the given size without bitmap. Throws 0x80000003 (as long) when a page
    // cannot be made. Answers 0.
    int32_t CreatePages(ZVBVstEditor* editor, platform::gui::Point origin, platform::gui::Point size,
                        int32_t mode, int32_t count, platform::gui::Bitmap* const* bitmaps);

    int32_t GetPageCount() const { return static_cast<int32_t>(m_pages.size()); }
    // Page i, or null out of range.
    ZVBSubView* GetPage(int32_t i) const;
    // The page of the parameter's integer value counted from floor(minimum); -1 (and null)
    // when the value lies outside the pages or there is no parameter.
    int32_t GetCurrentPageIndex();
    ZVBSubView* GetCurrentPage() { return GetPage(GetCurrentPageIndex()); }
    // The page last told "kNotifyParentAttached" by a switch; null before the first.
    ZVBSubView* GetShownPage() const { return m_shown; }
    int32_t GetMode() const { return m_mode; }
    // The current page's topmost visible view at the point, or null.
    platform::gui::View* GetViewAt(platform::gui::Point where);

    // The view: page switching in the update pass; everything else goes to the current page.
    void draw(platform::gui::DrawContext& context) override;
    void drawRect(platform::gui::DrawContext& context, const platform::gui::Rect& update) override;
    platform::gui::MouseResult mouse(platform::gui::DrawContext& context, platform::gui::Point where,
                                     int32_t buttons) override;
    bool onWheel(platform::gui::DrawContext& context, platform::gui::Point where, float distance) override;
    void update(platform::gui::DrawContext& context) override;
    bool hitTest(platform::gui::Point where, int32_t buttons) override;
    // "kNotifyParentAttached" goes to the current page only, any other message to every page
    // (the last non-zero answer is answered).
    int32_t notify(platform::gui::View* sender, const char* message) override;
    bool attached(platform::gui::View* parent) override;
    bool removed(platform::gui::View* parent) override;

    // Mode 0: the editor's background under the control; mode 1: the control's own; others
    // draw nothing. Limited to area when given.
    virtual void DrawBackground(platform::gui::DrawContext& context, const platform::gui::Rect* area);

private:
    int32_t m_mode;
    platform::gui::BitmapRef m_background;
    std::vector<std::unique_ptr<ZVBSubView>> m_pages;
    ZVBSubView* m_shown = nullptr;
    bool m_switched = false;
};

} // namespace ZVBLibrary
