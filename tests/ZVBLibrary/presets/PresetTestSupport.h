#pragma once
// Preset tests: an effect of the test product inside a sandbox where every XDG folder lies
// in one temporary folder, the two preset folders of the layout's sub-path "Kvendal", and
// helpers to plant files and read the preset file list and menus as texts.

#include "ZVBLibrary/gui/ZVBPopupMenu.h"
#include "ZVBLibrary/presets/ZVBPresetHandling.h"
#include "platform/fs/FsPath.h"
#include "platform/fs/FsTypeStore.h"
#include "tests/ZVBLibrary/ZVBEffectTestSupport.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ZVBTest
{

inline constexpr const char* kPresetFolderBelow = "Kvendal/ZVB Test Effect/Presets";

inline ZVBLibrary::ZVBPresetLayout SubPathLayout(const char* subPath = "Kvendal")
{
    ZVBLibrary::ZVBPresetLayout layout;
    layout.subPath = subPath;
    return layout;
}

// A menu tree as text: "name" for a leaf, "name{child,child}" for a sub-menu.
inline std::string Shape(const ZVBLibrary::ZVBPopupMenuItem& item)
{
    std::string text;
    for (int32_t i = 0; i < item.GetItemCount(); ++i)
    {
        const ZVBLibrary::ZVBPopupMenuItem& child = *item.GetChild(i);
        if (i > 0)
            text += ',';
        text += child.GetName();
        if (child.GetItemCount() > 0)
        {
            text += '{';
            text += Shape(child);
            text += '}';
        }
    }
    return text;
}

inline CommonFileSpec SpecOfPosix(const std::string& posix)
{
    return CommonFileSpec(CommonString(zvb::fs::PosixToColon(posix).c_str()));
}

class PresetSandbox
{
public:
    PresetSandbox()
    {
        std::filesystem::create_directories(UserPresets());
        std::filesystem::create_directories(SharedPresets());
    }

    std::string Root() const { return m_xdg.Root().Path(); }
    std::string UserPresets() const { return m_xdg.Root().Sub("data/") + kPresetFolderBelow; }
    std::string SharedPresets() const { return m_xdg.Root().Sub("xdg-data/") + kPresetFolderBelow; }
    std::string User(const std::string& relative) const { return UserPresets() + "/" + relative; }
    std::string Shared(const std::string& relative) const { return SharedPresets() + "/" + relative; }

    // An (empty) file with its folders; type 0 stores no type.
    static void Plant(const std::string& path, CommonFourCC type = CommonFourCC(),
                      const std::string& bytes = "x")
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        zvb::test::WriteBytes(path, bytes);
        if (!type.IsEmpty())
            zvb::fs::SetItemTypes(path, type.Word(), 0);
    }

    // The listed files as "user:" or "shared:" and their POSIX paths below the folder.
    std::vector<std::string> Listed(const ZVBLibrary::ZVBPresetHandling& handling) const
    {
        std::vector<std::string> names;
        for (const CommonFileSpec& file : handling.GetPresetFiles())
        {
            const std::string& posix = file.GetPosixPath();
            if (posix.rfind(UserPresets() + "/", 0) == 0)
                names.push_back("user:" + posix.substr(UserPresets().size() + 1));
            else if (posix.rfind(SharedPresets() + "/", 0) == 0)
                names.push_back("shared:" + posix.substr(SharedPresets().size() + 1));
            else
                names.push_back("other:" + posix);
        }
        return names;
    }

private:
    zvb::test::XdgSandbox m_xdg;
};

} // namespace ZVBTest
