#pragma once
// The two file forms of a key tree.
//
// Text form: four comment lines, the base line KVREGBASE "01.00", then the root's block
// of NAME, VALUE and TYPE lines with braces, every line ended by one CR (the reader
// takes CR, LF or both). Binary form: one chunk "KREG" "0100" holding the root's key
// record, each child in a chunk of its own.
//
// Writers check the whole tree (line lengths, depth, values that fit their text) before
// they write a byte, so a tree the form cannot carry fails with kREGErrWrite and leaves
// the stream as it was. Readers never loop on a damaged file, never read or allocate
// past what the file has proven, bound the depth to kREGMaxDepth and fail with
// kREGErrRead (or the code the text form names). Numbers are always in the C locale.
// Main thread only.

#include "common/CommonStream.h"
#include "common/registry/REGKey.h"

namespace REGKeyFormats
{

// Writes the text form of the tree below root and cuts the stream at its end.
CommonResult SaveText(REGKeyBase* root, CommonStreamWrapper& stream);
// Reads the text form into root (a new, empty root key), creating keys through ctor.
CommonResult LoadText(REGKeyBase* root, CommonStreamWrapper& stream, IREGKeyConstructor* ctor);
CommonResult SaveBinary(REGKeyBase* root, CommonStreamWrapper& stream);
CommonResult LoadBinary(REGKeyBase* root, CommonStreamWrapper& stream, IREGKeyConstructor* ctor);

// The next line that is neither blank nor a comment ("//"), without leading spaces and
// tabs; "" at the end of the stream. A line too long for the 1024-byte buffer throws
// kREGErrRead.
std::string ReadLine(CommonStreamWrapper& stream);

} // namespace REGKeyFormats
