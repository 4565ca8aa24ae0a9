/*
 * Stores a plug-in's static parameter values and key assignments in a registry tree and reads them
 * back into program 0 of its bank. GetRegistryPath makes the plug-in's key and gives its path,
 * from which each load and save starts; file-local helpers build the value paths and open the
 * shortcuts key. SaveStaticParameters deletes that whole key, shortcuts included, so SaveShortcuts
 * has to run after it. ZVBPreferencesFile supplies the store: construct it, Load, work through
 * Registry, then Save to write the changes out.
 */
#include "ZVBLibrary/ZVBStaticParameters.h"

#include <cstring>

#include "ZVBLibrary/ZVBGlobalParameters.h"
#include "ZVBLibrary/ZVBGuard.h"
#include "ZVBLibrary/ZVBParameter.h"
#include "ZVBLibrary/ZVBPreset.h"
#include "common/CommonByteOrder.h"
#include "common/CommonMemStream.h"
#include "common/registry/KVRegistryMac.h"
#include "common/registry/REGKeyRef.h"

namespace ZVBLibrary
{

namespace
{

const char* const kStaticFolder = "Static";
const char* const kPublicFolder = "Static/Public";
const char* const kPrivateFolder = "Static/Private";
const char* const kShortcutsFolder = "Static/Shortcuts";

// Growth step of the scratch streams; a value is 4 bytes, a shortcut record 20.
constexpr uint32_t kStreamStep = 64;

// Null without a bank; the four load and save functions turn a null into kCommonErrNoMemory.
ZVBVstPreset* ProgramZero(const ZVBPreferencesOwner& owner)
{
    return owner.bank != nullptr ? owner.bank->GetProgram(0) : nullptr;
}

// Taken from the current program, not program 0, and 0 when there is none. The key names of
// non-automatable statics depend on this count, so a load finds such a value only under the count
// it was saved with.
int32_t CurrentAutomatableCount(const ZVBPreferencesOwner& owner)
{
    const ZVBVstPreset* pCurrent =
        owner.bank != nullptr ? owner.bank->GetProgram(owner.currentProgram) : nullptr;
    return pCurrent != nullptr ? pCurrent->GetAutomatableCount() : 0;
}

// Either flag is enough. Load and save test kZVBParamStaticPublic first, so a parameter carrying
// both flags is kept as a float.
bool IsStatic(const ZVBParameterBase& parameter)
{
    return (parameter.GetFlags() & (kZVBParamStaticPublic | kZVBParamStaticPrivate)) != 0;
}

// "Static/Public/<key>" or "Static/Private/<key>" by the automatable flag.
ZVBString StaticValuePath(const ZVBParameterBase& parameter, const ZVBPreferencesOwner& owner)
{
    // The folder follows the automatable flag, but the kind of value follows the static flag: a
    // kZVBParamStaticPublic parameter that is not automatable is a float below Static/Private.
    ZVBString key;
    MakeStaticParameterKey(key, &parameter, CurrentAutomatableCount(owner));
    ZVBString path((parameter.GetFlags() & kZVBParamAutomatable) != 0 ? kPublicFolder : kPrivateFolder);
    path.Append("/");
    path.Append(key);
    return path;
}

// Readies the shared scratch stream for the next value. Without this, bytes of the previous value
// could trail a shorter one.
void Empty(CommonMemStreamWrapper& stream)
{
    stream->SetPosition(0);
    stream->SetSize(0);
}

// Moves a key reference to the plug-in's shortcuts key, making it (and "Static") first
// when asked to.
CommonResult OpenShortcutsKey(IKVRegistry* store, const ZVBPreferencesOwner& owner, REGKeyRef& key,
                              bool create)
{
    // GetRegistryPath makes the plug-in's own key even when create is false; only Static/Shortcuts
    // must then exist already, or the last OpenKey returns the store's code.
    ZVBString path;
    CommonResult result = GetRegistryPath(store, owner, path);
    if (CommonSucceeded(result) && create)
    {
        // CreateKey takes names relative to the opened key, so the plug-in's key is opened first,
        // and "Static" is made before the folder inside it.
        result = key.OpenKey(kREGUserRoot, path.GetText());
        for (const char* folder : {kStaticFolder, kShortcutsFolder})
            if (CommonSucceeded(result))
                result = key.CreateKey(folder);
    }
    path.Append("/");
    path.Append(kShortcutsFolder);
    return CommonSucceeded(result) ? key.OpenKey(kREGUserRoot, path.GetText()) : result;
}

} // namespace

CommonResult GetRegistryPath(IKVRegistry* store, const ZVBPreferencesOwner& owner, ZVBString& path)
{
    return ZVBGuarded(
        [&]() -> CommonResult
        {
            const char* const folder = owner.instrument ? "Synths" : "Effects";
            // A key reference that has opened nothing yet works from the user root. The parent
            // folder is made before the effect's key: an effect named "Echo" gives "Effects", then
            // "Effects/Echo".
            REGKeyRef key(store);
            CommonResult result = key.CreateKey(folder);
            if (CommonFailed(result))
                return result;
            // The caller's path is set only once the parent folder exists; it is already filled in
            // if making the second key fails.
            path = folder;
            path.Append("/");
            path.Append(owner.effectName);
            return key.CreateKey(path.GetText());
        });
}

int32_t MakeStaticParameterKey(ZVBString& text, const ZVBParameterBase* parameter, int32_t automatableCount)
{
    if (parameter == nullptr)
        return 0;
    char name[kVstMaxNameLen] = {};
    parameter->GetName(name);
    // Automatable ID 26 gives "@001A". With 32 automatable parameters, the non-automatable ID 37
    // gives 37 - 32 = 5, hence "@0005", so the private numbers do not move when automatable
    // parameters are added before them.
    int32_t number = parameter->GetID();
    if ((parameter->GetFlags() & kZVBParamAutomatable) == 0)
        number -= automatableCount;
    text.Format("%s@%.4X", name, static_cast<unsigned>(number));
    return 0;
}

CommonResult LoadStaticParameters(IKVRegistry* store, const ZVBPreferencesOwner& owner)
{
    ZVBVstPreset* pProgram = ProgramZero(owner);
    if (pProgram == nullptr)
        return kCommonErrNoMemory;
    return ZVBGuarded(
        [&]() -> CommonResult
        {
            ZVBString path;
            CommonResult result = GetRegistryPath(store, owner, path);
            REGKeyRef key(store);
            if (CommonSucceeded(result))
                result = key.OpenKey(kREGUserRoot, path.GetText());
            if (CommonFailed(result))
                return result;
            // One stream serves all the values; Empty resets it before each use.
            CommonMemStreamWrapper stream(true, kStreamStep);
            for (int32_t i = 0; i < pProgram->GetParameterCount(); ++i)
            {
                ZVBParameterBase* pParameter = pProgram->GetParameterAt(i);
                if (!IsStatic(*pParameter))
                    continue;
                const ZVBString valuePath = StaticValuePath(*pParameter, owner);
                // A value that is missing (a parameter new in this version), of another type or
                // too short is passed over: stopping here would reset every later value at the
                // next close.
                if ((pParameter->GetFlags() & kZVBParamStaticPublic) != 0)
                {
                    float value = 0.0f;
                    if (CommonSucceeded(key.GetFloat(valuePath.GetText(), &value)))
                        pParameter->SetValue(value);
                }
                else
                {
                    Empty(stream);
                    if (CommonSucceeded(key.GetStream(valuePath.GetText(), stream.Get())))
                        pParameter->ReadValue(stream.Get(), 0);
                }
            }
            // The bank cannot be null here, because ProgramZero found a program in it. The sync
            // comes after the loop, once program 0 holds the loaded values.
            SyncGlobalParameters(*owner.bank, owner.currentProgram);
            return kCommonOK;
        });
}

CommonResult SaveStaticParameters(IKVRegistry* store, const ZVBPreferencesOwner& owner)
{
    return ZVBGuarded(
        [&]() -> CommonResult
        {
            ZVBString path;
            // This also makes the key when it is missing, so the delete below has something to
            // remove on a first save.
            CommonResult result = GetRegistryPath(store, owner, path);
            if (CommonFailed(result))
                return result;
            REGKeyRef key(store);
            // The whole key goes: values and shortcuts of parameters that no longer exist with it.
            result = key.DeleteKey(path.GetText());
            if (CommonFailed(result))
                return result;
            // Runs before program 0 is read below. The bank is tested here because the check
            // through ProgramZero comes only afterwards.
            if (owner.bank != nullptr)
                SyncGlobalParameters(*owner.bank, owner.currentProgram);
            ZVBVstPreset* pProgram = ProgramZero(owner);
            if (pProgram == nullptr)
                return kCommonErrNoMemory;
            // Without statics the plug-in's key stays deleted; SaveShortcuts makes it again
            // through OpenShortcutsKey.
            if (pProgram->GetStaticCount() == 0)
                return kCommonOK;
            // The delete took the key itself, so it has to be made again before it can be opened.
            result = GetRegistryPath(store, owner, path);
            if (CommonSucceeded(result))
                result = key.OpenKey(kREGUserRoot, path.GetText());
            // The order matters: "Static" is the parent of the other two. After a failure the
            // remaining steps are skipped and the first code is kept.
            for (const char* folder : {kStaticFolder, kPublicFolder, kPrivateFolder})
                if (CommonSucceeded(result))
                    result = key.CreateKey(folder);
            CommonMemStreamWrapper stream(true, kStreamStep);
            // Unlike loading, which passes over a bad value, saving stops at the first failure.
            for (int32_t i = 0; i < pProgram->GetParameterCount() && CommonSucceeded(result); ++i)
            {
                const ZVBParameterBase* pParameter = pProgram->GetParameterAt(i);
                if (!IsStatic(*pParameter))
                    continue;
                const ZVBString valuePath = StaticValuePath(*pParameter, owner);
                if ((pParameter->GetFlags() & kZVBParamStaticPublic) != 0)
                {
                    const float value = pParameter->GetValue();
                    result = key.SetFloat(valuePath.GetText(), &value);
                }
                else
                {
                    Empty(stream);
                    result = pParameter->WriteValue(stream.Get());
                    if (CommonSucceeded(result))
                        result = key.SetStream(valuePath.GetText(), stream.Get());
                }
            }
            return result;
        });
}

CommonResult LoadShortcuts(IKVRegistry* store, const ZVBPreferencesOwner& owner)
{
    ZVBVstPreset* pProgram = ProgramZero(owner);
    if (pProgram == nullptr)
        return kCommonErrNoMemory;
    return ZVBGuarded(
        [&]() -> CommonResult
        {
            REGKeyRef key(store);
            const CommonResult result = OpenShortcutsKey(store, owner, key, false);
            if (CommonFailed(result))
                return result;
            CommonMemStreamWrapper stream(true, kStreamStep);
            // The count covers whatever lies below the key; an entry that cannot be read as a
            // stream by its index is skipped in the loop.
            const int32_t count = key.GetSubKeyCount();
            for (int32_t i = 0; i < count; ++i)
            {
                Empty(stream);
                if (CommonFailed(key.GetStreamByIndex(i, stream.Get())))
                    continue;
                const int64_t size = stream->GetSize();
                // Records longer than ours come from a format we do not know; shorter than the
                // parameter ID they name nothing.
                if (size > kZVBShortcutRecordSize || size < 12)
                    continue;
                // Zeroed because a shorter record is accepted: one of 12 bytes ends after the
                // parameter ID, so character, virt and modifier come out as 0 and an empty
                // assignment is set.
                unsigned char record[kZVBShortcutRecordSize] = {};
                uint32_t read = static_cast<uint32_t>(size);
                if (CommonFailed(stream->Read(record, &read)))
                    continue;
                // Only the parameter ID at offset 8 is used to find the target; the stored size
                // and unique ID in the first eight bytes are not compared.
                ZVBParameterBase* pParameter =
                    pProgram->GetParameter(static_cast<int32_t>(LoadBigEndian32(record + 8)));
                if (pParameter == nullptr)
                    continue;
                VstKeyCode shortcut;
                shortcut.character = static_cast<int32_t>(LoadBigEndian32(record + 12));
                shortcut.virt = record[16];
                shortcut.modifier = record[17];
                pParameter->SetKeyAssignment(shortcut);
            }
            return kCommonOK;
        });
}

CommonResult SaveShortcuts(IKVRegistry* store, const ZVBPreferencesOwner& owner)
{
    // Writes records but removes none. If three were stored and two are left, record 2 would
    // survive, so this counts on SaveStaticParameters having deleted the key beforehand.
    ZVBVstPreset* pProgram = ProgramZero(owner);
    if (pProgram == nullptr)
        return kCommonErrNoMemory;
    return ZVBGuarded(
        [&]() -> CommonResult
        {
            REGKeyRef key(store);
            CommonResult result = OpenShortcutsKey(store, owner, key, true);
            CommonMemStreamWrapper stream(true, kStreamStep);
            // Counts records, not parameters, so the names have no gaps: shortcuts on parameters 3
            // and 7 become records 0 and 1.
            int32_t k = 0;
            for (int32_t i = 0; i < pProgram->GetParameterCount() && CommonSucceeded(result); ++i)
            {
                const ZVBParameterBase* pParameter = pProgram->GetParameterAt(i);
                const VstKeyCode& shortcut = pParameter->GetKeyAssignment();
                // A modifier alone is no shortcut and is not stored.
                if (shortcut.character == 0 && shortcut.virt == 0)
                    continue;
                // Layout, numbers big-endian: size at 0, unique ID at 4, parameter ID at 8,
                // character at 12, then one byte each for virt at 16 and modifier at 17. Bytes 18
                // and 19 stay 0. LoadShortcuts reads the same offsets.
                unsigned char record[kZVBShortcutRecordSize] = {};
                StoreBigEndian32(record, kZVBShortcutRecordSize);
                StoreBigEndian32(record + 4, static_cast<uint32_t>(owner.uniqueID));
                StoreBigEndian32(record + 8, static_cast<uint32_t>(pParameter->GetID()));
                StoreBigEndian32(record + 12, static_cast<uint32_t>(shortcut.character));
                record[16] = shortcut.virt;
                record[17] = shortcut.modifier;
                Empty(stream);
                stream.Write(record, sizeof(record));
                result = key.SetStreamByIndex(k++, stream.Get());
            }
            return result;
        });
}

bool HasSupportMenuKey(IKVRegistry* store)
{
    return CommonSucceeded(ZVBGuarded(
        [&]() -> CommonResult
        {
            // Nothing is opened first, so the name is looked up from the user root. A failure
            // inside the guarded call also counts as the key not being there.
            REGKeyRef key(store);
            return key.KeyExists("EnableSupportMenu") ? kCommonOK : kREGErrNotFound;
        }));
}

// Takes one reference to the store object and keeps it in m_access until the destructor;
// m_registry and m_file are further views of the same object and own nothing.
ZVBPreferencesFile::ZVBPreferencesFile()
{
    void* face = nullptr;
    CommonResult result = KVRegistry::CreateInstance(nullptr, IID_IKVRegistryAccess, &face);
    if (CommonFailed(result))
        CommonThrow(result);
    m_access = static_cast<IKVRegistryAccess*>(face);
    result = m_access->QueryInterface(IID_IKVRegistry, &face);
    if (CommonSucceeded(result))
    {
        m_registry = static_cast<IKVRegistry*>(face);
        // QueryInterface added a reference; giving it back at once leaves a single Release to do.
        // m_registry must therefore not be used after m_access is released.
        m_registry->Release(); // one reference, held through m_access
        m_file = dynamic_cast<KVRegistryMac*>(m_access);
        result = m_access->Init();
    }
    // Reached when QueryInterface or Init fails. A constructor that throws gets no destructor
    // call, so the reference has to be released here.
    if (CommonFailed(result))
    {
        m_access->Release();
        CommonThrow(result);
    }
}

ZVBPreferencesFile::~ZVBPreferencesFile()
{
    m_access->Release();
}

CommonResult ZVBPreferencesFile::Load()
{
    return m_access->LoadFile(kFileName, 1);
}

CommonResult ZVBPreferencesFile::Save()
{
    // SaveUserFile is called on the concrete class; if the dynamic_cast in the constructor gave
    // null, each Save returns kREGErrWrite.
    return m_file != nullptr ? m_file->SaveUserFile(kFileName, 1) : kREGErrWrite;
}

} // namespace ZVBLibrary
