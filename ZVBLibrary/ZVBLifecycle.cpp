// Opening, closing and the freeze request of the effect, and its keys in the preferences
// store.
#include <memory>

#include "ZVBLibrary/IZVBCreator.h"
#include "ZVBLibrary/IZVBEditor.h"
#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "ZVBLibrary/ZVBEmbeddedConfig.h"
#include "ZVBLibrary/ZVBEntry.h"
#include "ZVBLibrary/ZVBGuard.h"
#include "ZVBLibrary/ZVBNativePlugin.h"
#include "ZVBLibrary/ZVBPluginAlgorithm.h"
#include "ZVBLibrary/ZVBResultCodes.h"
#include "ZVBLibrary/ZVBStaticParameters.h"
#include "platform/vst/VstEditorBase.h"

namespace ZVBLibrary
{

namespace
{

void ThrowIfFailed(CommonResult code)
{
    if (CommonFailed(code))
        CommonThrow(code);
}

// A processing object made by a creator, opened and attached; on any failure it is freed
// and the code answered. Null from the creator is not a failure: null, 0.
CommonResult MakeAttachedProcessing(ZVBAudioEffectX& effect, IZVBCreator& creator, int32_t inputs,
                                    int32_t outputs, bool& made)
{
    made = false;
    std::unique_ptr<ZVBPluginAlgorithm> algorithm(
        creator.CreateAlgorithm(&effect, 44100.0f, inputs, outputs));
    if (!algorithm)
        return kCommonOK;
    CommonResult result = algorithm->Open();
    // A second processing object would be refused here and its graph lost with it.
    if (CommonSucceeded(result))
        result = effect.SetAlgorithm(algorithm.get());
    if (CommonFailed(result))
    {
        algorithm->FreeBuffers();
        return result;
    }
    algorithm.release();
    made = true;
    return kCommonOK;
}

} // namespace

// A product without a built-in bank keeps the template programs; a product's own definition
// replaces this one.
__attribute__((weak)) CommonResult SendDefaultBankChunk(ZVBAudioEffectX* effect)
{
    return kCommonOK;
}

// ---- Opening and closing ----

void ZVBAudioEffectX::open()
{
    OpenPlugin();
}

void ZVBAudioEffectX::close()
{
    ClosePlugin();
}

CommonResult ZVBAudioEffectX::OpenPlugin()
{
    // A host that opens twice would have the built-in bank reloaded over the user's programs.
    if (TestFlag(kZVBFlagOpened))
        return kCommonOK;
    return ZVBGuarded(
        [&]() -> CommonResult
        {
            RefreshAllParameters();
            SendDefaultBankChunk(this);
            {
                ZVBPreferencesFile preferences;
                m_preferencesRead = CommonSucceeded(preferences.Load());
                if (m_preferencesRead)
                {
                    LoadStaticParameters(preferences.Registry());
                    LoadShortcuts(preferences.Registry());
                    LoadSupportMenuFlag(preferences.Registry());
                }
            }
            RedrawRequest(0);
            SetFlag(kZVBFlagOpened, true);
            return kCommonOK;
        });
}

CommonResult ZVBAudioEffectX::ClosePlugin()
{
    const CommonResult result = ZVBGuarded(
        [&]() -> CommonResult
        {
            suspend();
            if (GetAlgorithm() != nullptr)
                ThrowIfFailed(ReleaseAlgorithm());
            // Keys that were never read (no open, or a damaged file) are not written over
            // what the user has.
            if (!m_preferencesRead)
                return kCommonOK;
            m_preferencesRead = false;
            ZVBPreferencesFile preferences;
            // What other instances saved since this one opened is kept.
            ThrowIfFailed(preferences.Load());
            ThrowIfFailed(SaveStaticParameters(preferences.Registry()));
            ThrowIfFailed(SaveShortcuts(preferences.Registry()));
            return preferences.Save();
        });
    // The editor goes before the bank whose parameters it shows, and closes first when the
    // host left it open.
    if (platform::vst::VstEditorBase* editor = getEditor())
    {
        if (editor->isOpen())
            editor->close();
        AttachEditor(nullptr);
        delete editor;
    }
    m_currentProgramObject.store(nullptr, std::memory_order_release);
    m_bank.reset();
    m_chunkStream.reset();
    return result;
}

CommonResult ZVBNativePlugin::OpenPlugin()
{
    if (TestFlag(kZVBFlagOpened))
        return kCommonOK;
    return ZVBGuarded(
        [&]() -> CommonResult
        {
            ThrowIfFailed(ZVBAudioEffectX::OpenPlugin());
            std::unique_ptr<IZVBCreator> creator(CreatePluginCreator());
            if (!creator)
                return kZVBErrMissing;
            int32_t inputs = 2;
            int32_t outputs = 2;
            GetEmbeddedConfigInt("defaultInputChannels", &inputs);
            GetEmbeddedConfigInt("defaultOutputChannels", &outputs);
            bool made = false;
            return MakeAttachedProcessing(*this, *creator, inputs, outputs, made);
        });
}

CommonResult ZVBAudioEffectX::LoadSupportMenuFlag(IKVRegistry* store)
{
    if (HasSupportMenuKey(store))
        SetFlag(kZVBFlagSupportMenu, true);
    return kCommonOK;
}

// ---- Freeze ----

CommonResult ZVBAudioEffectX::ReleaseProcessing()
{
    // Without a processing object the record of the released one stays as it is.
    if (GetAlgorithm() == nullptr)
        return kZVBErrMissing;
    m_freeze.released = 1;
    m_freeze.sampleRate = getSampleRate();
    m_freeze.blockSize = getBlockSize();
    m_freeze.inputs = GetNumInputs();
    m_freeze.outputs = GetNumOutputs();
    suspend();
    return ReleaseAlgorithm();
}

CommonResult ZVBAudioEffectX::RecreateProcessing(const ZVBFreezeRecord& record)
{
    const ZVBFreezeRecord kept = record; // the record may be our own, which resume changes
    return ZVBGuarded(
        [&]() -> CommonResult
        {
            std::unique_ptr<IZVBCreator> creator(CreatePluginCreator());
            if (!creator)
                return kZVBErrNotMade;
            // Built as opening builds it (the product picks the 44.1 kHz graph there); the
            // host's rate and block size then reach it through resume, which picks the graph
            // and mode for the rate.
            bool made = false;
            const CommonResult result =
                MakeAttachedProcessing(*this, *creator, kept.inputs, kept.outputs, made);
            if (CommonFailed(result))
                return result;
            if (!made)
                return kZVBErrNotMade;
            m_appliedSampleRate = 0.0f;
            m_appliedBlockSize = 0;
            setBlockSize(kept.blockSize);
            m_freeze.released = 0;
            resume();
            return kCommonOK;
        });
}

// ---- Preferences keys ----

ZVBPreferencesOwner ZVBAudioEffectX::PreferencesOwner()
{
    char name[platform::vst::kVstMaxNameLen] = {};
    getEffectName(name);
    ZVBPreferencesOwner owner;
    owner.bank = m_bank.get();
    owner.currentProgram = m_currentProgram;
    owner.effectName = name;
    owner.instrument = (m_record.flags & platform::vst::effFlagsIsSynth) != 0;
    owner.uniqueID = m_record.uniqueID;
    return owner;
}

CommonResult ZVBAudioEffectX::GetRegistryPath(IKVRegistry* store, ZVBString& path)
{
    return ZVBLibrary::GetRegistryPath(store, PreferencesOwner(), path);
}

int32_t ZVBAudioEffectX::MakeStaticParameterKey(ZVBString& text, const ZVBParameterBase* parameter)
{
    return ZVBLibrary::MakeStaticParameterKey(text, parameter, GetAutomatableCount());
}

CommonResult ZVBAudioEffectX::LoadStaticParameters(IKVRegistry* store)
{
    return ZVBLibrary::LoadStaticParameters(store, PreferencesOwner());
}

CommonResult ZVBAudioEffectX::SaveStaticParameters(IKVRegistry* store)
{
    return ZVBLibrary::SaveStaticParameters(store, PreferencesOwner());
}

CommonResult ZVBAudioEffectX::LoadShortcuts(IKVRegistry* store)
{
    return ZVBLibrary::LoadShortcuts(store, PreferencesOwner());
}

CommonResult ZVBAudioEffectX::SaveShortcuts(IKVRegistry* store)
{
    return ZVBLibrary::SaveShortcuts(store, PreferencesOwner());
}

} // namespace ZVBLibrary
