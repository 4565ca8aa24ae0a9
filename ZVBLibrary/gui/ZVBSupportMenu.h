#pragma once
// ZVBSupportMenu: the hidden menu for product development and support, opened by a left
// click with Shift and Alt on the editor frame when the effect's support-menu flag is set
// (the preferences value "EnableSupportMenu"). It exports the current program or the bank
// as the raw chunk the host would store, imports such a file back through the effect's
// chunk setter, and writes the bank as the C++ source of a product's built-in bank
// (product/bank/DefaultChunk.cpp is such a file).
//
// The frame makes one menu for each click and deletes it after Run. While a menu exists
// the file type 'TEXT' stands for the source-file extension, so every file the menu saves
// gets it. Every file is replaced whole (a temporary file renamed over it), so a failed
// write never loses the old one.
//
// Main thread only (mouse handling and modal dialogs).

#include "ZVBLibrary/ZVBBankSource.h"
#include "ZVBLibrary/gui/ZVBFrame.h"
#include "ZVBLibrary/gui/ZVBPopupItemListener.h"
#include "ZVBLibrary/gui/ZVBPopupMenu.h"
#include "common/CommonFileSpec.h"
#include "common/CommonResult.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZVBLibrary
{

class ZVBAudioEffectX;

// The largest chunk file an import reads.
inline constexpr int64_t kZVBMaxChunkFileSize = 16 * 1024 * 1024;

class ZVBSupportMenu : public ZVBFrameMenu
{
public:
    // The menu's commands, the indices of OnCommand.
    enum Command : int32_t
    {
        kExportPreset = 0,
        kImportPreset = 1,
        kExportBank = 2,
        kImportBank = 3,
        kSaveBankSource = 4,
        kValidateHeap = 5,
    };

    // The factory the VST editor gives its frame: throws 0x80000003 (as CommonResult) when the frame has no
    // VST editor or the editor no effect.
    static ZVBFrameMenu* Create(ZVBFrame* frame);

    ZVBSupportMenu(ZVBAudioEffectX* effect, ZVBWindowRef window);
    // Puts back the 'TEXT' registration found at construction.
    ~ZVBSupportMenu() override;
    ZVBSupportMenu(const ZVBSupportMenu&) = delete;
    ZVBSupportMenu& operator=(const ZVBSupportMenu&) = delete;

    // 0x80000001 when the effect's support-menu flag is clear (the click is then an
    // ordinary one); otherwise builds and shows the menu and answers 0.
    int32_t Run(gui::DrawContext& context, gui::Point where) override;
    virtual int32_t BuildMenu(ZVBPopupButtonItem* root);
    // For the indices 0 to 4 asks for a file and runs the command: 1, also when the dialog
    // was cancelled. Any other index does nothing: 0.
    virtual int32_t OnCommand(int32_t index);

    // The commands on a chosen file; 0 or the failure's code.
    // The effect's chunk (current program or bank) as the file's whole content. An empty
    // chunk writes nothing and answers 0x80000001.
    CommonResult Export(const CommonFileSpec& file, bool isPreset);
    // The file's bytes to the effect's chunk setter: 0x80000001 when it refuses them or the
    // file is empty or larger than 16 MiB (programs unchanged).
    CommonResult Import(const CommonFileSpec& file, bool isPreset);
    CommonResult ExportBankSource(const CommonFileSpec& file);

    ZVBPopupButtonItem& GetRoot() { return m_root; }

private:
    // Keeps the 'TEXT' registration of the table while the menu lives.
    class TextTypeRegistration
    {
    public:
        TextTypeRegistration();
        ~TextTypeRegistration();
        TextTypeRegistration(const TextTypeRegistration&) = delete;
        TextTypeRegistration& operator=(const TextTypeRegistration&) = delete;

    private:
        std::string m_previous; // "" when 'TEXT' had no extension
    };

    // The file dialog: 0 with the chosen file in out (for a save, with the extension of
    // the type 'TEXT').
    CommonResult AskForFile(CommonFileSpec& out, const char* title, bool save);
    // The chunk's bytes as the file's content, replaced whole.
    static CommonResult WriteWhole(const CommonFileSpec& file, const void* bytes, size_t size);

    ZVBAudioEffectX* m_effect;
    TextTypeRegistration m_textType;
    ZVBPopupButtonItem m_root;
    ZVBWindowRef m_window;
};

class ZVBSupportMenuListener : public ZVBPopupItemListener
{
public:
    ZVBSupportMenuListener(int32_t index, ZVBSupportMenu* menu);
    // The menu's OnCommand for the index.
    int32_t Execute(IZVBControl* control, ZVBDrawContext* context) override;

private:
    ZVBSupportMenu* m_menu;
};

} // namespace ZVBLibrary
