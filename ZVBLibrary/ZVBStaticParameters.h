#pragma once
// Static parameters and keyboard shortcuts in the preferences store "KVPluginRegistry".
//
// The values of static parameters (flag 16: a 'KFlt' float; flag 128: a 'KStm' stream of
// the 4-byte big-endian value) and the shortcuts assigned to parameters belong to the
// user, not to a program: they live below the user root under
//
//   Effects/<effect name>/Static/Public/<name>@<hex number>    automatable statics
//   Effects/<effect name>/Static/Private/<name>@<hex number>   the others
//   Effects/<effect name>/Static/Shortcuts/0, 1, 2 ...         20-byte shortcut records
//
// ("Synths/" in place of "Effects/" for an instrument). Every operation works on program
// 0: static parameters are global and key assignments live in the shared parameter
// description, so program 0 speaks for every program.
//
// Loading passes over values it cannot use (missing keys, keys of another type, short
// values, records naming no parameter), so a parameter added in a later version never
// resets the values stored after it. Main thread only.

#include <cstdint>

#include "ZVBLibrary/ZVBString.h"
#include "common/CommonResult.h"

class IKVRegistry;
class IKVRegistryAccess;
class KVRegistryMac;

namespace ZVBLibrary
{

class ZVBParameterBase;
class ZVBVstPresetBank;

// What the plug-in's keys depend on.
struct ZVBPreferencesOwner
{
    ZVBVstPresetBank* bank = nullptr;
    int32_t currentProgram = 0; // index of the current program in the bank
    ZVBString effectName;
    bool instrument = false;
    int32_t uniqueID = 0;
};

// Size of a stored shortcut record in bytes.
constexpr int32_t kZVBShortcutRecordSize = 20;

// "Effects/<name>" (or "Synths/<name>"), both keys made below the user root when
// missing; 0 or the store's code.
CommonResult GetRegistryPath(IKVRegistry* store, const ZVBPreferencesOwner& owner, ZVBString& path);

// "<name>@<number>" with the number in upper-case hexadecimal, at least four digits: the
// ID of an automatable parameter, the ID minus automatableCount for the others. 0; nothing
// happens without a parameter.
int32_t MakeStaticParameterKey(ZVBString& text, const ZVBParameterBase* parameter, int32_t automatableCount);

// 0x80000003 without program 0; otherwise the store's code when the plug-in's key cannot
// be had, else 0. Values that cannot be applied are passed over.
CommonResult LoadStaticParameters(IKVRegistry* store, const ZVBPreferencesOwner& owner);
// Deletes the plug-in's key with everything below it and writes the static values anew;
// the first failure's code.
CommonResult SaveStaticParameters(IKVRegistry* store, const ZVBPreferencesOwner& owner);
// The store's code when no shortcuts were saved; records over 20 bytes, shorter than a
// parameter ID or naming no parameter are passed over.
CommonResult LoadShortcuts(IKVRegistry* store, const ZVBPreferencesOwner& owner);
// One record per parameter of program 0 with a character or a virtual key, named 0, 1, 2
// ... in list order; the first failure's code.
CommonResult SaveShortcuts(IKVRegistry* store, const ZVBPreferencesOwner& owner);

// Whether the key "EnableSupportMenu" exists directly below the user root.
bool HasSupportMenuKey(IKVRegistry* store);

// One use of the preferences file: the store made through its factory and initialised.
// Load reads the user's and the machine-wide file; Save writes only the user's file (a
// normal user cannot write the machine-wide folder).
class ZVBPreferencesFile
{
public:
    static constexpr const char* kFileName = "KVPluginRegistry";

    // Throws the store's code (as CommonResult) when it cannot be made or initialised.
    ZVBPreferencesFile();
    ~ZVBPreferencesFile();
    ZVBPreferencesFile(const ZVBPreferencesFile&) = delete;
    ZVBPreferencesFile& operator=(const ZVBPreferencesFile&) = delete;

    CommonResult Load();
    CommonResult Save();
    IKVRegistry* Registry() const { return m_registry; }

private:
    IKVRegistryAccess* m_access = nullptr;
    IKVRegistry* m_registry = nullptr;
    KVRegistryMac* m_file = nullptr;
};

} // namespace ZVBLibrary
