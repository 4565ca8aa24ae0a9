// ZVBAU's parameters, properties, factory presets and saved state.
#include "au/ZVBAU.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace zvbau
{

using platform::au::Put;
using platform::au::Take;

namespace
{

// Translates the host's parameter, property, preset and state calls into calls on the effect
// record, answering the global scope here and leaving the other scopes to the base class. A
// property is served in two steps: GetPropertyInfo announces size and access, then GetProperty or
// SetProperty moves a value of that type through an untyped pointer, so their cases must agree.
// SaveState and RestoreState share one layout and choose between the effect's own chunk and a
// plain array of floats by the same effect flag.
constexpr OSStatus kStateRefused = -1;

} // namespace

// ---- parameters

OSStatus ZVBAU::GetParameterInfo(au::Scope scope, au::ParameterId id, au::ParameterInfo& info)
{
    // The effect is tested before the id, so nothing is looked up while there is none. Past this
    // line the id is a valid index into the name and default arrays.
    if (scope != au::kScopeGlobal || !m_effect || id >= static_cast<au::ParameterId>(ParameterCount()))
        return au::kErrInvalidParameter;
    info = au::ParameterInfo{};
    // The host releases the name it is given: it gets a reference of the one kept here.
    info.nameString = cf::Retain(m_parameterNames[id].Get());
    info.unit = au::kParameterUnitGeneric;
    // Effect parameters are normalized, so the range is 0 to 1 for each of them. GetParameter and
    // SetParameter clamp to the same range.
    info.minValue = 0.0f;
    info.maxValue = 1.0f;
    info.defaultValue = m_parameterDefaults[id];
    info.flags = au::kParameterFlagIsReadable | au::kParameterFlagIsWritable | au::kParameterFlagHasName |
                 au::kParameterFlagValuesHaveStrings | au::kParameterFlagNameRelease;
    // The flag tells the host that changing this parameter moves others. It comes from the same
    // DependentsOf list that kPropertyDependentParameters returns, so the two cannot disagree.
    if (!DependentsOf(static_cast<int32_t>(id), ParameterCount()).empty())
        info.flags |= au::kParameterFlagIsGlobalMeta;
    return au::kNoErr;
}

// Reads a global value live from the effect, not from the base class, so changes the effect made
// by itself are seen.
OSStatus ZVBAU::GetParameter(au::ParameterId id, au::Scope scope, au::Element element, float& value)
{
    if (scope != au::kScopeGlobal)
        return au::MidiEffectBase::GetParameter(id, scope, element, value);
    if (id >= static_cast<au::ParameterId>(ParameterCount()))
        return au::kErrInvalidParameter;
    const float current = m_effect->getParameter(m_effect, static_cast<int32_t>(id));
    // The host was promised 0 to 1: an effect value of 1.2 is reported as 1, a NaN or infinity as
    // 0.
    value = std::isfinite(current) ? std::clamp(current, 0.0f, 1.0f) : 0.0f;
    return au::kNoErr;
}

OSStatus ZVBAU::SetParameter(au::ParameterId id, au::Scope scope, au::Element element, float value,
                             uint32_t offset)
{
    if (scope != au::kScopeGlobal)
        return au::MidiEffectBase::SetParameter(id, scope, element, value, offset);
    if (id >= static_cast<au::ParameterId>(ParameterCount()))
        return au::kErrInvalidParameter;
    // Comparisons with NaN are false, so the clamp below would let one through to the effect.
    // Infinities are refused too instead of ending up as 0 or 1.
    if (!std::isfinite(value))
        return au::kErrInvalidParameterValue;
    const float normalized = std::clamp(value, 0.0f, 1.0f);
    // The plain call: the host already knows of its own change.
    m_effect->setParameter(m_effect, static_cast<int32_t>(id), normalized);
    // The base class gets the clamped value, so it records the number the effect was given. The
    // offset goes no further than this call: setParameter has no such argument, and the effect has
    // the change already.
    return au::MidiEffectBase::SetParameter(id, scope, element, normalized, offset);
}

// ---- properties

OSStatus ZVBAU::GetPropertyInfo(au::PropertyId id, au::Scope scope, au::Element element, uint32_t& size,
                                bool& writable)
{
    if (scope == au::kScopeGlobal)
    {
        // Fills both results and yields success, so that each case is a single return.
        auto answer = [&](uint32_t bytes, bool canWrite)
        {
            size = bytes;
            writable = canWrite;
            return au::kNoErr;
        };
        switch (id)
        {
        case au::kPropertySampleRate:
            return answer(sizeof(double), true);
        case au::kPropertyElementCount:
            return answer(sizeof(uint32_t), false);
        case au::kPropertyBypassEffect:
            return answer(sizeof(uint32_t), true);
        case au::kPropertyRenderQuality:
            return answer(sizeof(uint32_t), true);
        case au::kPropertyInPlaceProcessing:
            return answer(sizeof(uint32_t), false);
        case au::kPropertyParameterStringFromValue:
            return answer(sizeof(au::ParameterStringFromValue), false);
        case au::kPropertyParameterValueFromString:
            return answer(sizeof(au::ParameterValueFromString), false);
        case au::kPropertyDependentParameters:
            // For this property the element is a parameter index, not a bus.
            if (element >= static_cast<au::Element>(ParameterCount()))
                return au::kErrInvalidParameter;
            // The size varies with the parameter: three dependents need three records, none gives
            // 0 bytes. GetProperty writes exactly this many.
            return answer(
                static_cast<uint32_t>(sizeof(au::DependentParameter) *
                                      DependentsOf(static_cast<int32_t>(element), ParameterCount()).size()),
                false);
        case au::kPropertyInstrumentCount:
            return answer(sizeof(uint32_t), false);
        case kPropertyAdaptor:
            return answer(sizeof(ZVBAU*), false);
        case kPropertyRegisteredView:
            return answer(sizeof(au::ViewBase*), true);
        case kPropertyViewFlag:
            return answer(sizeof(uint8_t), true);
        default:
            break;
        }
    }
    // Properties not listed above and all other scopes are the base class's. Only its "invalid
    // property" answer is refined below: first the scope is blamed, then a nonzero element, and
    // the property itself last.
    const OSStatus status = au::MidiEffectBase::GetPropertyInfo(id, scope, element, size, writable);
    if (status != au::kErrInvalidProperty)
        return status;
    if (scope != au::kScopeGlobal)
        return au::kErrInvalidScope;
    return element != 0 ? au::kErrInvalidElement : au::kErrInvalidProperty;
}

OSStatus ZVBAU::GetProperty(au::PropertyId id, au::Scope scope, au::Element element, void* data)
{
    if (scope != au::kScopeGlobal)
        return au::MidiEffectBase::GetProperty(id, scope, element, data);
    switch (id)
    {
    case au::kPropertySampleRate:
        Put(data, m_rate);
        return au::kNoErr;
    case au::kPropertyElementCount:
        Put(data, uint32_t{1});
        return au::kNoErr;
    case au::kPropertyBypassEffect:
        Put(data, m_bypass.load(std::memory_order_relaxed));
        return au::kNoErr;
    case au::kPropertyRenderQuality:
        Put(data, m_renderQuality);
        return au::kNoErr;
    // Both answer 0: no in-place processing, and no instruments.
    case au::kPropertyInPlaceProcessing:
    case au::kPropertyInstrumentCount:
        Put(data, uint32_t{0});
        return au::kNoErr;
    case au::kPropertyParameterStringFromValue:
    {
        // The record is input and output at once: it is copied out, its string filled in, and the
        // whole written back.
        au::ParameterStringFromValue request = Take<au::ParameterStringFromValue>(data);
        if (request.parameter >= static_cast<au::ParameterId>(ParameterCount()))
            return au::kErrInvalidParameter;
        std::string text = "NULL";
        // The effect record shows the display of the value it holds: a value asked for is
        // named when it is that one.
        if (request.value && std::isfinite(*request.value))
        {
            const float current = m_effect->getParameter(m_effect, static_cast<int32_t>(request.parameter));
            // The comparison is exact. While the effect holds 0.5, a request for 0.5 gets its text
            // and one for 0.4 gets "NULL"; 1.5 is clamped first and so matches a held 1.
            if (std::clamp(*request.value, 0.0f, 1.0f) == current)
            {
                // The effect is not told the buffer size, so both buffers are roomy and their last
                // byte is set to zero afterwards. The texts are joined without a space: "2.5" and
                // "s" give "2.5s".
                char display[256] = {};
                char label[256] = {};
                Dispatch(vst::effGetParamDisplay, static_cast<int32_t>(request.parameter), 0, display);
                Dispatch(vst::effGetParamLabel, static_cast<int32_t>(request.parameter), 0, label);
                display[sizeof(display) - 1] = '\0';
                label[sizeof(label) - 1] = '\0';
                text = std::string(display) + label;
            }
        }
        // Detach gives up the reference held here, so the string outlives this call and the host
        // has to release it.
        request.string = cf::String::Create(text, cf::Encoding::MacRoman).Detach();
        Put(data, request);
        return au::kNoErr;
    }
    case au::kPropertyParameterValueFromString:
        return au::kErrInvalidPropertyValue; // the effect record offers no look-up of a text
    case au::kPropertyDependentParameters:
    {
        const std::vector<int32_t> dependents = DependentsOf(static_cast<int32_t>(element), ParameterCount());
        // The host's buffer must have the size GetPropertyInfo gave for this same element; no
        // length arrives here to check against.
        auto* out = static_cast<au::DependentParameter*>(data);
        for (size_t i = 0; i < dependents.size(); ++i)
            out[i] = au::DependentParameter{au::kScopeGlobal, static_cast<au::ParameterId>(dependents[i])};
        return au::kNoErr;
    }
    // ZVBAUView::CreateUI reads this to reach the adaptor directly. It keeps the pointer only if
    // it is live and belongs to the unit being edited.
    case kPropertyAdaptor:
        Put(data, this);
        return au::kNoErr;
    case kPropertyRegisteredView:
        Put(data, GetRegisteredView());
        return au::kNoErr;
    case kPropertyViewFlag:
        Put(data, m_viewFlag);
        return au::kNoErr;
    default:
        return au::MidiEffectBase::GetProperty(id, scope, element, data);
    }
}

OSStatus ZVBAU::SetProperty(au::PropertyId id, au::Scope scope, au::Element element, const void* data,
                            uint32_t size)
{
    if (scope != au::kScopeGlobal)
        return au::MidiEffectBase::SetProperty(id, scope, element, data, size);
    switch (id)
    {
    case au::kPropertySampleRate:
    {
        const double rate = Take<double>(data);
        // The rate is judged before the initialized state, so an unusable rate is reported as such
        // even while the unit is running.
        if (!RatePasses(rate))
            return au::kErrFormatNotSupported;
        if (IsInitialized())
            return au::kErrInitialized;
        // Input and output must carry the same rate as m_rate, so both stream formats are changed
        // before it is stored and Reset runs. A missing element is skipped.
        for (au::Scope io : {au::kScopeInput, au::kScopeOutput})
            if (au::IOElement* e = GetIOElement(io, 0))
            {
                au::StreamFormat format = e->GetStreamFormat();
                format.sampleRate = rate;
                e->SetStreamFormat(format);
            }
        m_rate = rate;
        return Reset(au::kScopeGlobal, 0);
    }
    case au::kPropertyBypassEffect:
    {
        // Any nonzero value counts as on and is stored as 1.
        const uint32_t bypass = Take<uint32_t>(data) != 0 ? 1 : 0;
        // Whether the effect handles bypass itself is kept apart from what the host asked for,
        // which is stored even if the effect declines. Both stores are relaxed: a reader on
        // another thread cannot conclude from one that the other has arrived.
        m_bypassAccepted.store(Dispatch(vst::effSetBypass, 0, bypass) != 0, std::memory_order_relaxed);
        m_bypass.store(bypass, std::memory_order_relaxed);
        return au::kNoErr;
    }
    case au::kPropertyRenderQuality:
        // Kept for GetProperty and the saved state; the effect is not told.
        m_renderQuality = Take<uint32_t>(data);
        return au::kNoErr;
    case kPropertyRegisteredView:
    {
        // Only null or a view that exists: the pointer comes from outside.
        au::ViewBase* view = Take<au::ViewBase*>(data);
        if (view && !au::ViewBase::IsLive(view))
            return au::kErrInvalidPropertyValue;
        m_view.store(view, std::memory_order_release);
        return au::kNoErr;
    }
    case kPropertyViewFlag:
        m_viewFlag = Take<uint8_t>(data);
        return au::kNoErr;
    default:
        return au::MidiEffectBase::SetProperty(id, scope, element, data, size);
    }
}

// ---- presets

OSStatus ZVBAU::GetPresets(const au::PresetList** presets) const
{
    // A null pointer only asks whether presets are supported, so it succeeds even before the first
    // initialization.
    if (!presets)
        return au::kNoErr;
    if (!m_effect || !m_everInitialized)
        return au::kErrUninitialized;
    *presets = cf::Retain(m_factoryPresets.Get());
    return au::kNoErr;
}

OSStatus ZVBAU::NewFactoryPresetSet(const au::Preset& preset)
{
    if (!m_effect)
        return au::kErrUninitialized;
    // The number first: applying the factory bank for a number that is none would wipe
    // every program's edits for nothing.
    if (preset.number < 0 || static_cast<size_t>(preset.number) >= m_factoryPresets->Count())
        return au::kErrInvalidPropertyValue;
    // Programs may have been edited, so the factory bank goes in first and the program is selected
    // from it afterwards. The price is that edits to the other programs are lost as well. With no
    // bank kept, only the program changes.
    if (!m_factoryBank.empty())
    {
        Dispatch(vst::effBeginSetProgram);
        Dispatch(vst::effSetChunk, 0, static_cast<intptr_t>(m_factoryBank.size()), m_factoryBank.data());
        Dispatch(vst::effEndSetProgram);
    }
    Dispatch(vst::effBeginSetProgram);
    Dispatch(vst::effSetProgram, 0, preset.number);
    Dispatch(vst::effEndSetProgram);
    // Recorded after the effect has switched; the range check above makes the look-up valid.
    SetAFactoryPresetAsCurrent(m_factoryPresets->At(static_cast<size_t>(preset.number)));
    return au::kNoErr;
}

// ---- state

OSStatus ZVBAU::SaveState(cf::Object** state)
{
    if (!state || !m_effect)
        return au::kErrUninitialized;
    *state = nullptr;
    cf::Ref<cf::Data> data;
    if (m_effect->flags & vst::effFlagsProgramChunks)
    {
        void* bytes = nullptr;
        // Index 0 asks for the whole bank rather than a single program. The effect owns the memory
        // it points to. A null pointer or a size of 0 or less leaves the data empty, and the save
        // is refused below.
        const intptr_t size = Dispatch(vst::effGetChunk, 0, 0, &bytes);
        if (bytes && size > 0)
            data = cf::Data::Create(bytes, static_cast<size_t>(size));
    }
    else if (ParameterCount() > 0)
    {
        // The values are stored by position alone: three parameters make 12 bytes, with no names
        // or count. Reordering the parameters would therefore change the meaning of states already
        // saved.
        std::vector<float> values;
        for (int32_t i = 0; i < ParameterCount(); ++i)
            values.push_back(m_effect->getParameter(m_effect, i));
        data = cf::Data::Create(values.data(), values.size() * sizeof(float));
    }
    if (!data)
        return kStateRefused;
    au::ComponentDescription description{};
    // The identity is read from the running instance, so the state names the component it was
    // really saved from.
    if (const OSStatus status = au::GetComponentDescription(GetComponentInstance(), description);
        status != au::kNoErr)
        return status;
    char name[256] = {};
    Dispatch(vst::effGetProgramName, 0, 0, name);
    name[sizeof(name) - 1] = '\0';

    cf::Ref<cf::Dictionary> dictionary = cf::Dictionary::Create();
    auto number = [&](const char* key, int32_t value)
    { dictionary->Set(key, cf::Number::Create(value).Get()); };
    // The keys up to "name" are the standard ones of an Audio Unit state and must keep their
    // spelling. The four-character codes go in as signed numbers with their bits unchanged.
    number("version", 0);
    number("type", static_cast<int32_t>(description.type));
    number("subtype", static_cast<int32_t>(description.subType));
    number("manufacturer", static_cast<int32_t>(description.manufacturer));
    dictionary->Set("data", data.Get());
    dictionary->Set("name", cf::String::Create(name, cf::Encoding::MacRoman).Get());
    number("render-quality", static_cast<int32_t>(m_renderQuality));
    // RestoreState reads this key back to select the program once the bank is loaded.
    number("current program", static_cast<int32_t>(Dispatch(vst::effGetProgram)));
    *state = dictionary.Detach();
    return au::kNoErr;
}

OSStatus ZVBAU::RestoreState(const cf::Object* state)
{
    if (!state || !m_effect)
        return au::kErrUninitialized;
    const cf::Dictionary* dictionary = cf::As<cf::Dictionary>(state);
    const cf::Data* data = dictionary ? cf::As<cf::Data>(dictionary->Get("data")) : nullptr;
    // Refuses a state that is not a dictionary as well as one whose data is absent or of another
    // type.
    if (!data)
        return kStateRefused;
    // Empty data counts as success and leaves the effect as it is.
    if (data->Size() == 0)
        return au::kNoErr;
    if (!(m_effect->flags & vst::effFlagsProgramChunks))
    {
        // Raw values: never beyond the parameters, never a NaN.
        const size_t count = std::min(data->Size() / sizeof(float), static_cast<size_t>(ParameterCount()));
        // The division counts whole floats: 10 bytes give 2, and the remainder is ignored.
        // Parameters beyond the stored ones keep their present values.
        for (size_t i = 0; i < count; ++i)
        {
            float value = 0.0f;
            // The bytes need not be aligned for a float, so each is copied out instead of read
            // through a cast pointer.
            std::memcpy(&value, data->Bytes() + i * sizeof(float), sizeof(float));
            // A bad value is skipped alone; the ones after it are still applied.
            if (std::isfinite(value))
                m_effect->setParameter(m_effect, static_cast<int32_t>(i), std::clamp(value, 0.0f, 1.0f));
        }
        return au::kNoErr;
    }
    // The effect may keep what it read before it refused the data: keep the bank to put back.
    std::vector<uint8_t> before;
    {
        void* bytes = nullptr;
        const intptr_t size = Dispatch(vst::effGetChunk, 0, 0, &bytes);
        // Copied, because the memory is the effect's and may be reused while it reads the new
        // chunk.
        if (bytes && size > 0)
            before.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    }
    const intptr_t consumed = Dispatch(vst::effSetChunk, 0, static_cast<intptr_t>(data->Size()),
                                       const_cast<uint8_t*>(data->Bytes()));
    // An answer of 0 means the effect refused the chunk. The old bank is put back, and the host
    // still learns that the restore failed.
    if (consumed == 0)
    {
        if (!before.empty())
            Dispatch(vst::effSetChunk, 0, static_cast<intptr_t>(before.size()), before.data());
        return kStateRefused;
    }
    int32_t program = -1;
    const cf::Number* current = cf::As<cf::Number>(dictionary->Get("current program"));
    // This has to follow the chunk, which replaces the bank the number refers to. With 8 programs
    // 0 to 7 are accepted; a missing or out-of-range number leaves the program the chunk selected.
    if (current && current->GetValue(program) && program >= 0 && program < m_effect->numPrograms)
        Dispatch(vst::effSetProgram, 0, program);
    return au::kNoErr;
}

} // namespace zvbau
