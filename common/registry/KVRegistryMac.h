#pragma once
// The platform build of the preferences store: the user root lives in a file of a given
// name in the user's Preferences folder, the local root in the file of the same name in
// the machine-wide Preferences folder (see platform/fs/FsFolders.h for where they are).
//
// Saving never loses the previous file: the new content is made in memory, written to a
// temporary file beside the old one, flushed to the disk and renamed over it. Loading a
// damaged file fails with the reader's code and leaves the store as it was.
// Main thread only.

#include "common/registry/KVRegistry.h"

class KVRegistryMac : public KVRegistry
{
public:
    // Longest file name (it was a length-prefixed Str63).
    static constexpr size_t kMaxFileNameLength = 63;

    explicit KVRegistryMac(IUnknown* outer = nullptr) : KVRegistry(outer) {}
    ~KVRegistryMac() override = default;

    // For the user root and then the local root: when the file exists, replaces the root
    // with its content (text form for a non-zero flag). kREGErrRead for a bad name or a
    // user folder that cannot be found; a local folder that is missing and cannot be made
    // holds no file. The first failure is returned; the local file is then not read.
    CommonResult LoadFile(const char* fileName, int32_t text) override;
    // Writes the user root and then the local root to their files, making folders and
    // files as needed, with the file type 'TEXT'. kREGErrWrite for a bad name or a folder
    // that cannot be had; a failure writing the local file comes after the user file was
    // saved.
    CommonResult SaveFile(const char* fileName, int32_t text) override;
    // Writes only the user root to its file. A plug-in run by a normal user cannot write
    // the machine-wide folder, so it saves its own domain and reads both.
    CommonResult SaveUserFile(const char* fileName, int32_t text);

private:
    CommonResult SaveRootFile(REGHandle root, const char* fileName, int32_t text);
};
