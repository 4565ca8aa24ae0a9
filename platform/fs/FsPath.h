#pragma once
// Mapping between the system's colon paths and POSIX paths.
//
// Colon paths ("Disk:Presets:Hall.zvb") are the internal form everywhere above this
// layer; the first component plays the volume, so "a:b:c" is "/a/b/c". A ':' inside a
// POSIX name shows as '/' in its colon component, and back. Empty components and the
// components "." and ".." are refused, so no name taken from a file, a chunk or a dialog
// can climb out of the folder it is put in. Any thread may call these functions.

#include <string>
#include <string_view>

namespace zvb::fs
{

// The POSIX path of a colon path; false (posix unchanged) for an empty path or a
// refused component.
bool ColonToPosix(std::string_view colonPath, std::string& posix);

// The colon path of an absolute POSIX path: empty and "." components are dropped and
// ".." removes the component before it. "/" gives the empty text.
std::string PosixToColon(std::string_view posixPath);

// The POSIX form of one name (no separators): '/' becomes ':'. False for names
// that are empty, "." or "..".
bool ColonNameToPosix(std::string_view name, std::string& posixName);

} // namespace zvb::fs
