#pragma once
// The file dialog: asks the user for one file to open or for a folder and a name to save
// under, through the file chooser of the process's dialog services. ZVBFileDialog is the
// facade callers use; it owns one implementation (ZVBFileDialogImp), here FileDialogServices.
//
// Open lists folders and the files whose type is 'ZVBp', 'CURV' or one of the dialog's own
// types, the type being the file's stored type or, when it has none, the one its extension
// gives. Names handed to or taken from the chooser become one name component: no '/', never
// "", "." or "..", at most 255 bytes cut at a character boundary.
//
// Main thread only; Open and Save block in the chooser's modal loop.

#include "common/CommonFileSpec.h"
#include "common/CommonList.h"
#include "common/CommonObjectGlobal.h"
#include "common/CommonResult.h"
#include "platform/gui/DialogServices.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ZVBLibrary
{

using ZVBFileSpecList = CommonList<CommonFileSpec, CommonFileSpec>;

// The name as one POSIX name component: '/' becomes '-', cut to 255 bytes at a character
// boundary; "" when the result is "", "." or "..".
std::string ZVBFileNameComponent(const char* name);

// Whether Open lists the file: its type (stored, else its extension's) is 'ZVBp', 'CURV' or
// one of types.
bool ZVBFileDialogShows(const CommonFileSpec& file, const CommonFileTypeList& types);

class ZVBFileDialogImp
{
public:
    // Copies the folder (null or empty: none) and the type list (null: none).
    ZVBFileDialogImp(const CommonFileSpec* defaultFolder, const CommonFileTypeList* types,
                     platform::gui::DialogWindow parent, uint32_t flags);
    virtual ~ZVBFileDialogImp() = default;
    ZVBFileDialogImp(const ZVBFileDialogImp&) = delete;
    ZVBFileDialogImp& operator=(const ZVBFileDialogImp&) = delete;

    virtual CommonResult Open(ZVBFileSpecList* results, const char* title) = 0;
    virtual CommonResult Save(ZVBFileSpecList* results, const char* title) = 0;

    // The POSIX folder a dialog starts in: the default folder when it is an existing folder,
    // else the user's documents folder, else the home folder.
    std::string StartFolder() const;

protected:
    CommonFileSpec m_defaultFolder;
    CommonFileTypeList m_types;
    uint32_t m_flags;
    platform::gui::DialogWindow m_parent;
};

class FileDialogServices final : public ZVBFileDialogImp
{
public:
    using ZVBFileDialogImp::ZVBFileDialogImp;

    // 0; the chosen file is appended (nothing when cancelled or when the chooser's path
    // gives no valid file reference).
    CommonResult Open(ZVBFileSpecList* results, const char* title) override;
    // The first entry (when there is one) is the proposed name and is removed; the chosen
    // file is appended. 0 when a file was chosen, 0x80000001 when not; a dialog without
    // types throws 0x80000003.
    CommonResult Save(ZVBFileSpecList* results, const char* title) override;
};

class ZVBFileDialog
{
public:
    // Throws 0x80000003 (as CommonResult) when the implementation cannot be made.
    ZVBFileDialog(const CommonFileSpec* defaultFolder, const CommonFileTypeList* types,
                  platform::gui::DialogWindow parent, uint32_t flags);
    virtual ~ZVBFileDialog() = default;
    ZVBFileDialog(const ZVBFileDialog&) = delete;
    ZVBFileDialog& operator=(const ZVBFileDialog&) = delete;

    virtual CommonResult Open(ZVBFileSpecList* results, const char* title);
    virtual CommonResult Save(ZVBFileSpecList* results, const char* title);

private:
    std::unique_ptr<ZVBFileDialogImp> m_imp;
};

} // namespace ZVBLibrary
