// The cost of the preset handling's two walks over a large library: scanning 5,000 preset
// files (shared and user folders, 50 sub-folders of 50 files each, the files untyped so that
// the extension decides) and building the file menu from the list. Reports the time per
// scan or build of the whole library.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "ZVBLibrary/gui/ZVBPopupMenu.h"
#include "ZVBLibrary/presets/ZVBPresetHandling.h"
#include "ZVBTestProduct.h"
#include "platform/vst/VstInterface.h"
#include "tests/support/TempFolder.h"

namespace
{

constexpr int kFolders = 50;
constexpr int kFilesPerFolder = 50;

struct Library
{
    Library()
    {
        const char* domains[] = {"data", "xdg-data"};
        for (const char* domain : domains)
        {
            const std::string presets = xdg.Root().Sub(domain) + "/Kvendal/ZVB Test Effect/Presets";
            for (int folder = 0; folder < kFolders; ++folder)
            {
                const std::string path = presets + "/Folder " + std::to_string(folder);
                std::filesystem::create_directories(path);
                for (int file = 0; file < kFilesPerFolder; ++file)
                    zvb::test::WriteBytes(path + "/Preset " + std::to_string(file) + ".zvb", "x");
            }
        }
        effect = ZVBTestProduct::LoadEffect();
        layout.subPath = "Kvendal";
        handling = std::make_unique<ZVBLibrary::ZVBPresetHandling>(ZVBTestProduct::EffectOf(effect), &layout,
                                                                   nullptr);
    }
    ~Library()
    {
        handling.reset();
        effect->dispatcher(effect, platform::vst::effClose, 0, 0, nullptr, 0.0f);
    }

    zvb::test::XdgSandbox xdg;
    platform::vst::AEffect* effect = nullptr;
    ZVBLibrary::ZVBPresetLayout layout;
    std::unique_ptr<ZVBLibrary::ZVBPresetHandling> handling;
};

void ScanPresetFolders(benchmark::State& state)
{
    Library library;
    for (auto _ : state)
    {
        library.handling->RescanPresetFolders();
        benchmark::DoNotOptimize(library.handling->GetPresetFiles().size());
    }
    state.counters["files"] = static_cast<double>(library.handling->GetPresetFiles().size());
}
BENCHMARK(ScanPresetFolders)->Unit(benchmark::kMillisecond);

void BuildPresetMenu(benchmark::State& state)
{
    Library library;
    library.handling->RescanPresetFolders();
    ZVBLibrary::ZVBPopupButtonItem menu;
    for (auto _ : state)
    {
        library.handling->BuildPresetMenu(&menu);
        benchmark::DoNotOptimize(menu.GetItemCount());
    }
    state.counters["files"] = static_cast<double>(library.handling->GetPresetFiles().size());
}
BENCHMARK(BuildPresetMenu)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
