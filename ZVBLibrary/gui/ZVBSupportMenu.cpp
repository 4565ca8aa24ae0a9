/*
 * Runs a click menu whose commands move the effect's chunk between memory and files. Run fills
 * m_root from a fixed table and shows it; a chosen entry's listener passes its index to OnCommand,
 * which asks for a file and then exports, imports or writes source text. Both kinds of export end
 * in WriteWhole, while Import reads the whole file before it touches the effect. The 'TEXT' file
 * type is shared, process-level state that the menu object changes at construction and puts back
 * at destruction, so it must live until the command is done.
 */
#include "ZVBLibrary/gui/ZVBSupportMenu.h"

#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "ZVBLibrary/ZVBResultCodes.h"
#include "ZVBLibrary/gui/ZVBDrawContext.h"
#include "ZVBLibrary/gui/ZVBFileDialog.h"
#include "ZVBLibrary/gui/ZVBVstEditor.h"
#include "common/CommonFile.h"

#include <new>
#include <vector>

namespace ZVBLibrary
{

namespace
{

const CommonFourCC kTextType("TEXT");

// One row of the menu. A row's place in kEntries is its command index, so the rows must stay in
// the order of ZVBSupportMenu::Command: OnCommand looks up title and save by that index.
struct MenuEntry
{
    const char* text;
    const char* title; // null: no file dialog
    bool save;
    bool separatorAfter;
};

// clang-format off
const MenuEntry kEntries[] = {
    {"Export Preset...",             "Save preset file",         true,  false},
    {"Import Preset...",             "Select preset file",       false, true},
    {"Export Bank...",               "Save bank file",           true,  false},
    {"Import Bank...",               "Select bank file",         false, true},
    {"Save Bank as source code...",  "Save Bank as source code", true,  true},
    {"Validate heap",                nullptr,                    false, false},
};
// clang-format on

} // namespace

// ---- ZVBSupportMenu ----

ZVBFrameMenu* ZVBSupportMenu::Create(ZVBFrame* frame)
{
    auto* editor = frame != nullptr ? dynamic_cast<ZVBVstEditor*>(frame->GetEditor()) : nullptr;
    if (editor == nullptr || editor->GetPlugin() == nullptr)
        throw kCommonErrNoMemory;
    return new ZVBSupportMenu(editor->GetPlugin(), reinterpret_cast<ZVBWindowRef>(frame->getWindow()));
}

// m_textType is built before the body runs, so if the null check throws, its destructor still puts
// the old 'TEXT' extension back.
ZVBSupportMenu::ZVBSupportMenu(ZVBAudioEffectX* effect, ZVBWindowRef window)
    : m_effect(effect), m_window(window)
{
    if (m_effect == nullptr)
        throw kCommonErrNoMemory;
    m_root.SetWindow(window);
}

ZVBSupportMenu::~ZVBSupportMenu() = default;

// The old extension is copied into m_previous before the type is unregistered, because afterwards
// the table could no longer answer it.
ZVBSupportMenu::TextTypeRegistration::TextTypeRegistration()
    : m_previous(CommonFileSpec::GetExtensionForType(kTextType).GetCString())
{
    CommonFileSpec::UnregisterFileType(kTextType);
    CommonFileSpec::RegisterFileType(kTextType, kZVBSourceExtension);
}

ZVBSupportMenu::TextTypeRegistration::~TextTypeRegistration()
{
    CommonFileSpec::UnregisterFileType(kTextType);
    // With no earlier extension the type is left unregistered, as it was found.
    if (!m_previous.empty())
        CommonFileSpec::RegisterFileType(kTextType, m_previous.c_str());
}

int32_t ZVBSupportMenu::Run(gui::DrawContext& context, gui::Point where)
{
    if (m_effect->TestFlag(kZVBFlagSupportMenu) == 0)
        return kZVBErrFailed;
    BuildMenu(&m_root);
    ZVBDrawContext menuContext(&context);
    m_root.ShowAt(&menuContext, where, nullptr);
    return 0;
}

// Adds to root without clearing it, so it is meant to run once for each menu object.
int32_t ZVBSupportMenu::BuildMenu(ZVBPopupButtonItem* root)
{
    int32_t index = 0;
    for (const MenuEntry& entry : kEntries)
    {
        // Only table rows advance the index. The separator after "Import Preset..." takes no
        // number, so "Export Bank..." still gets 2, which is kExportBank.
        root->AddItemWithListener(entry.text, new ZVBSupportMenuListener(index++, this));
        if (entry.separatorAfter)
            root->AddSeparator();
    }
    return 0;
}

int32_t ZVBSupportMenu::OnCommand(int32_t index)
{
    // Stops before the table lookup, so neither an index outside the table nor a row with a null
    // title reaches the file dialog.
    if (index < kExportPreset || index > kSaveBankSource)
        return 0;
    const MenuEntry& entry = kEntries[index];
    try
    {
        CommonFileSpec file;
        if (AskForFile(file, entry.title, entry.save) != kCommonOK)
            return 1;
        switch (index)
        {
        case kExportPreset:
            Export(file, true);
            break;
        case kImportPreset:
            Import(file, true);
            break;
        case kExportBank:
            Export(file, false);
            break;
        case kImportBank:
            Import(file, false);
            break;
        default:
            ExportBankSource(file);
            break;
        }
    }
    catch (CommonResult)
    {
        // Nothing is reported to the user: this is a developer's menu.
    }
    catch (const std::bad_alloc&)
    {
    }
    return 1;
}

CommonResult ZVBSupportMenu::AskForFile(CommonFileSpec& out, const char* title, bool save)
{
    CommonFileTypeList types;
    types.Add(kTextType);
    ZVBFileDialog dialog(nullptr, &types, m_window, 0);
    ZVBFileSpecList chosen;
    const CommonResult result = save ? dialog.Save(&chosen, title) : dialog.Open(&chosen, title);
    if (result != kCommonOK)
        return result;
    // The list can be empty even when the dialog answers success, so this must come before GetHead
    // is used.
    if (chosen.IsEmpty())
        return kZVBErrFailed; // an open dialog that was cancelled
    CommonFileSpec file(chosen.GetHead()->Get());
    // A file to be written gets the text type's extension; a file chosen to be read is read
    // where it is (with an extension added it would name a file that is not there).
    if (save)
        file.SetFileType(kTextType, CommonFileSpec::kTypeModeExtension);
    out = file;
    return kCommonOK;
}

CommonResult ZVBSupportMenu::WriteWhole(const CommonFileSpec& file, const void* bytes, size_t size)
{
    // The upper limit keeps the narrowing to uint32_t below exact. A null pointer is refused here,
    // which Export relies on because it checks only the size.
    if (bytes == nullptr || size == 0 || size > static_cast<size_t>(INT32_MAX))
        return kZVBErrFailed;
    CommonFileSpec target(file);
    try
    {
        target.SetFileType(kTextType, CommonFileSpec::kTypeModeExtension);
    }
    catch (CommonResult code)
    {
        return code;
    }
    return ReplaceFileContent(target, bytes, static_cast<uint32_t>(size), kTextType);
}

CommonResult ZVBSupportMenu::Export(const CommonFileSpec& file, bool isPreset)
{
    void* data = nullptr;
    const int32_t size = m_effect->getChunk(&data, isPreset);
    if (size <= 0)
        return kZVBErrFailed;
    return WriteWhole(file, data, static_cast<size_t>(size));
}

// Works in three steps: read the file into bytes, close the stream, then hand the bytes to the
// effect. Failures while reading are turned into a code instead of leaving at once, so the close
// below is reached first.
CommonResult ZVBSupportMenu::Import(const CommonFileSpec& file, bool isPreset)
{
    std::vector<unsigned char> bytes;
    CommonFileStreamWrapper stream(file);
    CommonResult result = kCommonOK;
    try
    {
        result = stream.Open(kCommonFileRead);
        if (CommonSucceeded(result))
        {
            const int64_t size = stream->GetSize();
            // The 16 MiB limit is checked before memory is reserved, and it keeps the later casts
            // to uint32_t and int32_t exact.
            if (size <= 0 || size > kZVBMaxChunkFileSize)
            {
                result = kZVBErrFailed;
            }
            else
            {
                bytes.resize(static_cast<size_t>(size));
                stream.Read(bytes.data(), static_cast<uint32_t>(size));
            }
        }
    }
    catch (CommonResult code)
    {
        result = code;
    }
    catch (const std::bad_alloc&)
    {
        result = kCommonErrNoMemory;
    }
    // An open that failed leaves nothing to close, so the mode is asked first.
    if (stream.GetFileStream()->GetOpenMode() != kCommonFileClosed)
        stream.Close();
    if (CommonFailed(result))
        return result;
    if (m_effect->setChunk(bytes.data(), static_cast<int32_t>(bytes.size()), isPreset) == 0)
        return kZVBErrFailed;
    m_effect->updateDisplay();
    return kCommonOK;
}

CommonResult ZVBSupportMenu::ExportBankSource(const CommonFileSpec& file)
{
    void* data = nullptr;
    const int32_t size = m_effect->getChunk(&data, false);
    // Unlike Export, this must check data itself, because the text is built from the bytes before
    // WriteWhole could refuse a null pointer.
    if (size <= 0 || data == nullptr)
        return kZVBErrFailed;
    const std::string text =
        ZVBBankSourceText(static_cast<const unsigned char*>(data), static_cast<size_t>(size));
    return WriteWhole(file, text.data(), text.size());
}

// ---- ZVBSupportMenuListener ----

ZVBSupportMenuListener::ZVBSupportMenuListener(int32_t index, ZVBSupportMenu* menu)
    : ZVBPopupItemListener(nullptr, index, 0), m_menu(menu)
{
}

int32_t ZVBSupportMenuListener::Execute(IZVBControl*, ZVBDrawContext*)
{
    return m_menu != nullptr ? m_menu->OnCommand(GetID()) : 0;
}

} // namespace ZVBLibrary
