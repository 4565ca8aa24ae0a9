/*
 * Ties each root of the store to a file of the same name in its own Preferences folder. Both
 * directions check the name first, then find the folder, then hand a stream to LoadRoot or
 * SaveRoot of the base class. Saving goes through a memory stream and replaces the file in one
 * step at the end. CreateInstance makes the object but leaves the call of Init to the caller.
 */
#include "common/registry/KVRegistryMac.h"

#include "common/CommonFile.h"
#include "common/CommonMemStream.h"
#include "platform/fs/FsFile.h"
#include "platform/fs/FsFolders.h"
#include "platform/fs/FsPath.h"
#include "platform/fs/FsTypeStore.h"

#include <cstring>
#include <string>
#include <unistd.h>

namespace
{

const CommonFourCC kPreferencesFileType("TEXT");

// A plain file name: not empty, not longer than its Str63 field, no folder part.
bool UsableName(const char* name)
{
    if (name == nullptr)
        return false;
    // Counted in bytes, not characters: 63 pass and 64 do not.
    const size_t length = std::strlen(name);
    // The converted name is not used; the call only shows whether the name can be converted.
    std::string posix;
    return length > 0 && length <= KVRegistryMac::kMaxFileNameLength && std::strchr(name, ':') == nullptr &&
           zvb::fs::ColonNameToPosix(name, posix);
}

// The preferences file of a root's domain; false when its folder cannot be had.
bool PreferencesFile(REGHandle root, const char* fileName, CommonFileSpec& fileSpec)
{
    const auto domain = root == kREGUserRoot ? zvb::fs::FsDomain::User : zvb::fs::FsDomain::Local;
    // Fills fileSpec with the folder, to which the name is then appended, so the order matters.
    if (CommonFileSpec::FindFolder(domain, zvb::fs::FsFolderKind::Preferences, true, &fileSpec) != kCommonOK)
        return false;
    return fileSpec.AppendPath(fileName) == kCommonOK;
}

} // namespace

CommonResult KVRegistry::CreateInstance(IUnknown* outer, CommonInterfaceId iid, void** out)
{
    if (out == nullptr)
        return kCommonErrNoMemory;
    *out = nullptr;
    // An outer object needs the inner object's own IUnknown to control its lifetime, so no other
    // interface may be asked for at creation.
    if (outer != nullptr && !(iid == IID_IUnknown))
        return kCommonErrBadObject;
    KVRegistryMac* registry = nullptr;
    try
    {
        registry = new KVRegistryMac(outer);
    }
    catch (...)
    {
        return kCommonErrBadObject;
    }
    // When aggregated, the ordinary QueryInterface would be answered by the outer object, hence
    // the non-delegating call.
    CommonResult result = outer != nullptr ? registry->NonDelegatingQueryInterface(iid, out)
                                           : registry->QueryInterface(iid, out);
    if (CommonFailed(result))
    {
        // No interface reached the caller, so nobody else could release the object.
        delete registry;
        *out = nullptr;
    }
    return result;
}

CommonResult KVRegistryMac::LoadFile(const char* fileName, int32_t text)
{
    if (!UsableName(fileName))
        return kREGErrRead;
    try
    {
        for (REGHandle root : {kREGUserRoot, kREGLocalRoot})
        {
            CommonFileSpec fileSpec;
            if (!PreferencesFile(root, fileName, fileSpec))
                return root == kREGUserRoot ? kREGErrRead : kCommonOK; // no machine-wide folder: no file
            // A missing file is no failure: this root keeps its present content and the loop goes
            // on.
            if (!fileSpec.IsFile())
                continue;
            CommonFileStreamWrapper file(fileSpec);
            CommonResult result = file.Open(kCommonFileRead);
            if (CommonSucceeded(result))
            {
                // LoadRoot turns exceptions into results, so the Close below is reached after a
                // failed read too.
                result = LoadRoot(root, file.Get(), text != 0);
                file.Close();
            }
            // If this is the second pass, the user root loaded in the first one stays in place.
            if (CommonFailed(result))
                return result;
        }
        return kCommonOK;
    }
    catch (CommonResult code)
    {
        return code;
    }
    catch (...)
    {
        return kREGErrRead;
    }
}

CommonResult KVRegistryMac::SaveFile(const char* fileName, int32_t text)
{
    CommonResult result = SaveRootFile(kREGUserRoot, fileName, text);
    // The local file is not tried when the user file could not be written.
    return CommonSucceeded(result) ? SaveRootFile(kREGLocalRoot, fileName, text) : result;
}

CommonResult KVRegistryMac::SaveUserFile(const char* fileName, int32_t text)
{
    return SaveRootFile(kREGUserRoot, fileName, text);
}

CommonResult KVRegistryMac::SaveRootFile(REGHandle root, const char* fileName, int32_t text)
{
    if (!UsableName(fileName))
        return kREGErrWrite;
    try
    {
        CommonFileSpec fileSpec;
        if (!PreferencesFile(root, fileName, fileSpec))
            return kREGErrWrite;
        // The whole content first: a tree the form cannot carry fails before any file is
        // touched.
        CommonMemStreamWrapper content(true, 2048);
        CommonResult result = SaveRoot(root, content.Get(), text != 0);
        // Buffer and size are asked for only now, when the whole tree has been written to the
        // memory stream.
        if (CommonSucceeded(result))
            result = ReplaceFileContent(fileSpec, content.GetBuffer(),
                                        static_cast<uint32_t>(content->GetSize()), kPreferencesFileType);
        return result;
    }
    catch (CommonResult code)
    {
        return code;
    }
    catch (...)
    {
        return kREGErrWrite;
    }
}
