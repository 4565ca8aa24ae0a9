// The plug-in's entry: what the module shows a host, both entry names, and loads that are
// refused free everything they made (the address-sanitizer build checks for leaks and
// double frees).
#include <cstdio>
#include <dlfcn.h>
#include <set>

#include "tests/ZVBLibrary/plugin/PluginTestSupport.h"

using namespace zvb::plugintest;
using namespace platform::vst;

namespace
{

// Answers the version request and gives 0 to everything else, which is enough for the entry to
// build an effect.
intptr_t PlainHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

// Gives 0 to the version request too, which makes the entry refuse the load.
intptr_t OldHost(AEffect*, int32_t, int32_t, intptr_t, void*, float)
{
    return 0;
}

class Entry : public PluginTest
{
protected:
    void TearDown() override { ZVBTestProduct::GetOptions() = ZVBTestProduct::Options{}; }
};

} // namespace

TEST_F(Entry, TheModuleShowsOnlyItsEntryPoints)
{
    FILE* pipe = ::popen((std::string("nm -D --defined-only ") + TEST_PLUGIN_PATH).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof(line), pipe) != nullptr)
    {
        std::string text(line);
        // Cuts the line end, then takes what follows the last space: "0000000000001139 T main"
        // yields "main".
        text.erase(text.find_last_not_of("\n") + 1);
        names.insert(text.substr(text.rfind(' ') + 1));
    }
    // A failed nm would otherwise look like a module with no symbols.
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(names, (std::set<std::string>{"VSTPluginMain", "main"}));
}

TEST_F(Entry, BothNamesBuildTheEffectWhoseRecordLeadsBackToIt)
{
    // RTLD_LOCAL keeps the module's symbols apart from those of the product linked into this test,
    // which has an entry of the same name.
    void* library = ::dlopen(TEST_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    for (const char* name : {"VSTPluginMain", "main"})
    {
        auto entry = reinterpret_cast<AEffect* (*)(VstHostCallback)>(::dlsym(library, name));
        ASSERT_NE(entry, nullptr) << name;
        AEffect* effect = entry(&PlainHost);
        ASSERT_NE(effect, nullptr) << name;
        EXPECT_EQ(effect->magic, kEffectMagic);
        EXPECT_EQ(effect->uniqueID, ZVBTestProduct::kUniqueID);
        EXPECT_EQ(effect->numPrograms, ZVBTestProduct::kPrograms);
        EXPECT_EQ(effect->numParams, ZVBTestProduct::kAutomatable);
        EXPECT_NE(effect->flags & effFlagsHasEditor, 0);
        // Each effect is closed before the library is unloaded, because its dispatcher is code
        // inside that library.
        EXPECT_EQ(effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f), 1);
    }
    ::dlclose(library);

    auto linked = StartLinked();
    ASSERT_NE(linked, nullptr);
    // The cast turns the product pointer into its base pointer, so both sides compare at the same
    // type.
    EXPECT_EQ(VstEffectBase::FromRecord(linked->Effect()), static_cast<VstEffectBase*>(&EffectOf(*linked)));
    EXPECT_EQ(EffectOf(*linked).getAeffect(), linked->Effect());
}

TEST_F(Entry, RefusedLoadsAnswerNullAndFreeWhatTheyMade)
{
    ZVBTestProduct::UseConfiguration();
    EXPECT_EQ(VSTPluginMain(nullptr), nullptr);
    EXPECT_EQ(VSTPluginMain(&OldHost), nullptr);
    // This host passes the version check, so the load fails only once setup has begun and there is
    // something to free.
    ZVBTestProduct::GetOptions().setupAnswer = CommonResultCode(0x80160005u);
    EXPECT_EQ(VSTPluginMain(&PlainHost), nullptr);
    ZVBTestProduct::GetOptions() = ZVBTestProduct::Options{};
    // The same call succeeds with default options, so the refusals before it left nothing behind
    // that blocks a later load.
    AEffect* effect = VSTPluginMain(&PlainHost);
    ASSERT_NE(effect, nullptr);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}
