#pragma once
// The message box: a modal alert with a message and the buttons "OK" and "Cancel", shown
// through the alert of the process's dialog services. Kinds: 1 caution, 2 stop, 3 note;
// any other kind shows nothing. ZVBMessageBox is the facade; it owns one implementation
// (ZVBMessageBoxImp), here MessageBoxServices. Main thread only.

#include "common/CommonResult.h"
#include "common/CommonString.h"

#include <cstdint>
#include <memory>

namespace ZVBLibrary
{

inline constexpr int32_t kZVBMessageCaution = 1;
inline constexpr int32_t kZVBMessageStop = 2;
inline constexpr int32_t kZVBMessageNote = 3;

class ZVBMessageBoxImp
{
public:
    // A null text gives "".
    ZVBMessageBoxImp(const char* text, int32_t type);
    virtual ~ZVBMessageBoxImp() = default;
    ZVBMessageBoxImp(const ZVBMessageBoxImp&) = delete;
    ZVBMessageBoxImp& operator=(const ZVBMessageBoxImp&) = delete;

    // Null out: 0x8000000D; else what the assignment answers.
    virtual CommonResult GetText(ICommonString* out) const;
    virtual int32_t GetType() const { return m_type; }
    // Stores the type; a null text answers 0x8000000D and keeps the text. 0 otherwise.
    virtual CommonResult SetMessage(const char* text, int32_t type);
    // 1 once the alert was dismissed, at once for a kind without an alert.
    virtual int32_t Show() = 0;

protected:
    CommonString m_text;
    int32_t m_type;
};

class MessageBoxServices final : public ZVBMessageBoxImp
{
public:
    using ZVBMessageBoxImp::ZVBMessageBoxImp;
    // The alert shows at most 255 bytes of the text.
    int32_t Show() override;
};

class ZVBMessageBox
{
public:
    // Throws 0x8000000A (as CommonResult) when the implementation cannot be made.
    ZVBMessageBox(const char* text, int32_t type);
    virtual ~ZVBMessageBox() = default;
    ZVBMessageBox(const ZVBMessageBox&) = delete;
    ZVBMessageBox& operator=(const ZVBMessageBox&) = delete;

    virtual CommonResult GetText(ICommonString* out) const { return m_imp->GetText(out); }
    virtual int32_t GetType() const { return m_imp->GetType(); }
    virtual CommonResult SetMessage(const char* text, int32_t type) { return m_imp->SetMessage(text, type); }
    virtual int32_t Show() { return m_imp->Show(); }

private:
    std::unique_ptr<ZVBMessageBoxImp> m_imp;
};

} // namespace ZVBLibrary
