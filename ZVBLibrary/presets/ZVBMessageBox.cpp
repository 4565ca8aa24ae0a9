/*
 * Keeps a text and a kind and shows them as an alert through the platform's dialog services. The
 * ZVBMessageBox facade makes one MessageBoxServices and forwards its calls to it.
 */
#include "ZVBLibrary/presets/ZVBMessageBox.h"

#include "ZVBLibrary/ZVBString.h"
#include "platform/gui/DialogServices.h"

#include <new>

namespace ZVBLibrary
{

namespace
{

// The alert shows a length-prefixed text.
constexpr size_t kMaxAlertText = 255;

} // namespace

ZVBMessageBoxImp::ZVBMessageBoxImp(const char* text, int32_t type)
    : m_text(text != nullptr ? text : ""), m_type(type)
{
}

CommonResult ZVBMessageBoxImp::GetText(ICommonString* out) const
{
    if (out == nullptr)
    {
        return kCommonErrInvalidArgument;
    }
    return out->Assign(m_text);
}

CommonResult ZVBMessageBoxImp::SetMessage(const char* text, int32_t type)
{
    // The kind is stored before the text is checked, so a call refused for a null text still
    // changes it.
    m_type = type;
    if (text == nullptr)
    {
        return kCommonErrInvalidArgument;
    }
    m_text = text;
    return kCommonOK;
}

int32_t MessageBoxServices::Show()
{
    // Only 1 to 3 may reach the cast to AlertKind below.
    if (m_type < kZVBMessageCaution || m_type > kZVBMessageNote)
    {
        return 1;
    }
    platform::gui::GetDialogServices().Alerts().Show(0, static_cast<platform::gui::AlertKind>(m_type),
                                                     ZVBCutUtf8(m_text.GetCString(), kMaxAlertText),
                                                     {"OK", "Cancel"});
    // The answer is the same for OK and Cancel.
    return 1;
}

ZVBMessageBox::ZVBMessageBox(const char* text, int32_t type)
    : m_imp(new (std::nothrow) MessageBoxServices(text, type))
{
    // The failure becomes a CommonResult, which ShowFolderError catches.
    if (m_imp == nullptr)
    {
        CommonThrow(kCommonErrBadObject);
    }
}

} // namespace ZVBLibrary
