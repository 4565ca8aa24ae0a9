#pragma once
// Per-file type and creator codes.
//
// The target file system keeps no four-character file types, so the layer keeps
// them for the files it creates, by POSIX path, for the life of the process. A file
// without an entry has no stored type (the utility library then falls back to the
// type registered for the file's extension). Codes are the library's four-byte
// codes, first character at the lowest address. Safe from any thread.

#include <cstdint>
#include <string>

namespace zvb::fs
{

void SetItemTypes(const std::string& posixPath, std::uint32_t fileType, std::uint32_t creator);

// False (outputs 0) when the file has no entry.
bool GetItemTypes(const std::string& posixPath, std::uint32_t& fileType, std::uint32_t& creator);

void ForgetItemTypes(const std::string& posixPath);

void MoveItemTypes(const std::string& fromPosixPath, const std::string& toPosixPath);

} // namespace zvb::fs
