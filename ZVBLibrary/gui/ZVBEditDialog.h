#pragma once
// The value-entry dialog: a one-line entry box shown over the editor, centred on a control,
// in which a parameter value is typed. Return or Enter accepts, Escape or a press outside
// the box cancels, and a typed comma enters a point so decimals can be typed with either.
//
// ZVBEditDialog is the facade the framework uses; it owns a platform dialog (StEditDialog),
// here StEditDialogServices over the text-entry service of platform/gui. Main thread only;
// Run and RunAt block in the entry box's modal loop.

#include "ZVBLibrary/gui/IZVBControl.h"
#include "platform/gui/DialogServices.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ZVBLibrary
{

inline constexpr int32_t kZVBEditAccepted = platform::gui::kEntryAccepted;
inline constexpr int32_t kZVBEditCancelled = platform::gui::kEntryCancelled;
inline constexpr size_t kZVBEditMaxText = 255;

// The key rule of every entry box: Return (13) and Enter (3) accept, Escape (27) cancels,
// ',' is entered as '.', every other character is edited as typed.
platform::gui::EntryKeyOutcome ZVBEditKeyRule(int character);

class StEditDialog
{
public:
    virtual ~StEditDialog() = default;
    // At most 255 bytes are kept (cut at a character boundary); null sets "".
    virtual void SetText(const char* text) = 0;
    virtual const char* GetText() = 0;
    // Rectangle in the parent window's coordinates; kZVBEditAccepted or kZVBEditCancelled.
    virtual int32_t Run(const ZVBViewRect& rect) = 0;
    // A box sized for sampleText (width times widthFactor) centred on (x, y).
    virtual int32_t RunAt(int32_t x, int32_t y, float widthFactor, const char* sampleText) = 0;
    virtual void SetParentWindow(ZVBWindowRef window) = 0;
    virtual int32_t GetFontId() = 0;
    virtual int32_t ResetState(int32_t value) = 0;
};

// The platform dialog over the process's dialog services.
class StEditDialogServices final : public StEditDialog
{
public:
    explicit StEditDialogServices(const char* text);

    void SetText(const char* text) override;
    const char* GetText() override { return m_text.c_str(); }
    int32_t Run(const ZVBViewRect& rect) override;
    int32_t RunAt(int32_t x, int32_t y, float widthFactor, const char* sampleText) override;
    void SetParentWindow(ZVBWindowRef window) override { m_parent = window; }
    int32_t GetFontId() override { return 0; }
    int32_t ResetState(int32_t) override
    {
        m_state = 0;
        return 0;
    }

    // The box RunAt opens for a sample text of this size (margin 1 on each side, a 1-pixel
    // border): width 2 x margin + 2 + width x factor, height 2 x margin + 2 + height.
    static ZVBViewRect BoxAround(int32_t x, int32_t y, platform::gui::TextSize sample, float widthFactor);

private:
    static constexpr int16_t kMargin = 1;

    std::string m_text;
    int16_t m_state = 0;
    ZVBWindowRef m_parent = 0;
};

class ZVBEditDialog final : public StEditDialog
{
public:
    // A non-zero flag makes the platform dialog at once, with an empty text.
    explicit ZVBEditDialog(int32_t createFlag);

    // Each does nothing and answers 0 (GetText: "") without a platform dialog.
    void SetText(const char* text) override;
    const char* GetText() override;
    int32_t Run(const ZVBViewRect& rect) override;
    int32_t RunAt(int32_t x, int32_t y, float widthFactor, const char* sampleText) override;
    void SetParentWindow(ZVBWindowRef window) override;
    int32_t GetFontId() override;
    int32_t ResetState(int32_t value) override;

    // Makes the platform dialog when there is none; whether there is one.
    bool EnsureDialog();
    bool HasDialog() const { return m_dialog != nullptr; }

private:
    std::unique_ptr<StEditDialog> m_dialog;
};

} // namespace ZVBLibrary
