#pragma once
// The bank as C++ source: the file that defines a product's built-in bank,
// g_DefaultBankChunk, with the bank chunk's bytes and SendDefaultBankChunk, which hands it to
// the effect's chunk setter. The support menu writes it from the effect's bank, and
// tools/defaultbank-gen from the factory table; product/bank/DefaultChunk.cpp is one, and
// compiles unchanged with the framework's zvbstdinc.h.

#include <cstddef>
#include <string>

namespace ZVBLibrary
{

// Extensions of the source file and of the headers it includes.
inline constexpr const char* kZVBSourceExtension = "cpp";
inline constexpr const char* kZVBHeaderExtension = "h";

// The whole text, line by line; the bytes 24 to a line as 0x%02x.
std::string ZVBBankSourceText(const unsigned char* chunk, size_t size);

} // namespace ZVBLibrary
