#pragma once
// Preset files: one program each, exactly the program content of the chunk format
// (record, name, path, extra text, a parameter chunk for every parameter that mode 0
// saves) without any chunk header. File type 'ZVBp', extension "zvb".
//
// The path stored in a program is the file's path relative to the preset root that
// holds it: the root's path is taken off the front of the file's path (ignoring case,
// and only where it ends at a separator). Main thread.

#include "ZVBLibrary/ZVBChunkCodec.h"
#include "ZVBLibrary/ZVBString.h"
#include "common/CommonFileSpec.h"
#include "common/CommonResult.h"

namespace ZVBLibrary
{

// Whether the file lies below root: root's full path (a trailing separator aside) is the
// front of the file's, letter case aside, and a separator follows it.
bool PresetPathLiesIn(const CommonFileSpec& file, const CommonFileSpec& root);

// The file's path relative to root: the file's full path with root's full path taken
// off its front; the whole path when the file does not lie under root.
ZVBString RelativePresetPath(const CommonFileSpec& file, const CommonFileSpec& root);

// Reads the file into the codec's current program (mode 3), all or nothing; on success
// the program's path becomes the file's path relative to root (whatever the file
// holds). 0, the file stream's code when it cannot be opened, or the chunk reader's.
// The caller refreshes the parameters and the displays.
CommonResult LoadPresetFile(ZVBChunkCodec& codec, const CommonFileSpec& file, const CommonFileSpec& root);

// Sets the current program's path relative to root and writes it (mode 0) as the file,
// replacing what the file held in one step (ReplaceFileContent): when the write fails the
// old file stays whole.
CommonResult SavePresetFile(ZVBChunkCodec& codec, const CommonFileSpec& file, const CommonFileSpec& root);

} // namespace ZVBLibrary
