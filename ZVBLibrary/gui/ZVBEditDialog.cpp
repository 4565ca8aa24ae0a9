/*
 * Runs a small text entry box and keeps its text. The inner class holds the text, works out the
 * box and hands both to the toolkit's entry service together with the key rule. The outer class
 * creates that object on demand and forwards to it, answering neutral values while there is none.
 */
#include "ZVBLibrary/gui/ZVBEditDialog.h"

#include "ZVBLibrary/ZVBString.h"

#include <new>

namespace ZVBLibrary
{

using platform::gui::EntryKeyOutcome;

EntryKeyOutcome ZVBEditKeyRule(int character)
{
    switch (character)
    {
    case 13: // Return
    case 3:  // Enter
        return EntryKeyOutcome{EntryKeyOutcome::Action::Accept, 0};
    case 27: // Escape
        return EntryKeyOutcome{EntryKeyOutcome::Action::Cancel, 0};
    // A typed comma becomes a point, so 0,5 is entered as 0.5.
    case ',':
        return EntryKeyOutcome{EntryKeyOutcome::Action::Edit, '.'};
    default:
        return EntryKeyOutcome{EntryKeyOutcome::Action::Edit, static_cast<char>(character)};
    }
}

StEditDialogServices::StEditDialogServices(const char* text) : m_text(ZVBCutUtf8(text, kZVBEditMaxText)) {}

void StEditDialogServices::SetText(const char* text)
{
    m_text = ZVBCutUtf8(text, kZVBEditMaxText);
}

// Only the sample's width is scaled, with the fraction cut off: 41 wide at factor 1.5 adds 61.
// Right and bottom are derived from left and top, so odd sizes survive the halving: width 63
// around x 100 gives 69 to 132.
ZVBViewRect StEditDialogServices::BoxAround(int32_t x, int32_t y, platform::gui::TextSize sample,
                                            float widthFactor)
{
    const int32_t width =
        2 * kMargin + 2 + static_cast<int32_t>(static_cast<float>(sample.width) * widthFactor);
    const int32_t height = 2 * kMargin + 2 + sample.height;
    ZVBViewRect rect;
    rect.left = x - width / 2;
    rect.top = y - height / 2;
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
    return rect;
}

int32_t StEditDialogServices::RunAt(int32_t x, int32_t y, float widthFactor, const char* sampleText)
{
    const platform::gui::TextSize sample = platform::gui::GetDialogServices().Entry().Measure(
        sampleText != nullptr ? sampleText : "", GetFontId());
    return Run(BoxAround(x, y, sample, widthFactor));
}

int32_t StEditDialogServices::Run(const ZVBViewRect& rect)
{
    // The entry edits a copy, so a cancelled run leaves the stored text untouched.
    std::string text = m_text;
    const platform::gui::EntryRect box{rect.left, rect.top, rect.right, rect.bottom};
    const int32_t answer =
        platform::gui::GetDialogServices().Entry().Run(m_parent, box, text, &ZVBEditKeyRule);
    if (answer != kZVBEditAccepted)
    {
        return kZVBEditCancelled;
    }
    // The limit is applied again because the text may have grown during entry.
    m_text = ZVBCutUtf8(text.c_str(), kZVBEditMaxText);
    return kZVBEditAccepted;
}

ZVBEditDialog::ZVBEditDialog(int32_t createFlag)
{
    if (createFlag != 0)
    {
        EnsureDialog();
    }
}

bool ZVBEditDialog::EnsureDialog()
{
    if (m_dialog == nullptr)
    {
        // An existing dialog is kept with its text; a failed allocation of the object gives null
        // and so false.
        m_dialog.reset(new (std::nothrow) StEditDialogServices(""));
    }
    return m_dialog != nullptr;
}

void ZVBEditDialog::SetText(const char* text)
{
    if (HasDialog())
    {
        m_dialog->SetText(text);
    }
}

const char* ZVBEditDialog::GetText()
{
    return HasDialog() ? m_dialog->GetText() : "";
}

int32_t ZVBEditDialog::Run(const ZVBViewRect& rect)
{
    return HasDialog() ? m_dialog->Run(rect) : 0;
}

int32_t ZVBEditDialog::RunAt(int32_t x, int32_t y, float widthFactor, const char* sampleText)
{
    return HasDialog() ? m_dialog->RunAt(x, y, widthFactor, sampleText) : 0;
}

// Without a dialog the window is dropped, not remembered, so create the dialog first.
void ZVBEditDialog::SetParentWindow(ZVBWindowRef window)
{
    if (HasDialog())
    {
        m_dialog->SetParentWindow(window);
    }
}

int32_t ZVBEditDialog::GetFontId()
{
    return HasDialog() ? m_dialog->GetFontId() : 0;
}

int32_t ZVBEditDialog::ResetState(int32_t value)
{
    return HasDialog() ? m_dialog->ResetState(value) : 0;
}

} // namespace ZVBLibrary
