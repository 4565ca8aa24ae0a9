#pragma once
// Converting hardware SysEx dumps into preset files, and finding the dumps that are not
// converted yet.
//
// A dump ("syx" or "mid") is converted message by message: each preset message of the
// product's model is loaded into the current program through the effect's ApplySysEx and
// the program is written as a preset file into a new folder at the output base (the
// dump's path without its extension, or a folder of that name in the user preset folder).
// The current program is borrowed: it is backed up first and restored on every exit.
// After a conversion that succeeded, a marker beside the dump (its name without the
// extension, then "_reg") holds the dump's modification date-time; a dump whose marker
// holds its present one is not offered again until it is modified.
//
// Main thread only (from the preset menu).

#include "common/CommonFileSpec.h"
#include "common/CommonResult.h"
#include "common/CommonString.h"

#include <cstdint>
#include <vector>

namespace ZVBLibrary
{

class ZVBAudioEffectX;

// The largest dump file that is read.
inline constexpr int64_t kZVBMaxSysExDumpSize = 16 * 1024 * 1024;
// Output folders tried after the output base itself: base_01 to base_50.
inline constexpr int32_t kZVBMaxOutputSuffix = 50;

// The marker of a dump: beside it, named after it without its extension, then "_reg".
CommonFileSpec ZVBSysExMarkerFor(const CommonFileSpec& dump);

// Whether the dump's marker holds the dump's present modification date-time. A marker
// that is missing, unreadable or shorter than 8 bytes means "not converted".
bool ZVBSysExDumpIsConverted(const CommonFileSpec& dump);

// Appends to list the dump files in folder (and, with recurse, in its sub-folders) that
// are not converted: a file counts as a dump when the type registered for its extension
// is 'SYSX' or 'Midi'. 0, or the folder iteration's negative code (a sub-folder's failure
// is passed over).
CommonResult ZVBScanSysExFolder(const CommonFileSpec& folder, std::vector<CommonFileSpec>& list,
                                bool recurse);

// Converts the dump into preset files below outputBase (a colon path without a trailing
// separator; its last name is made a safe one). 0 done, 1 failed. With two or more
// messages of the model the files are grouped in folders of ten ("0", "1", ...) by their
// number's distance d from the dump's first message; the files are named
// "<d mod 10>_<name>.zvb". An output folder that exists already is not reused: the first
// free one of base_01 to base_50 is taken, and when all are taken nothing is converted.
int32_t ZVBConvertSysExDump(ZVBAudioEffectX& effect, const CommonFileSpec& dump,
                            const CommonString& outputBase, int16_t modelCode);

} // namespace ZVBLibrary
