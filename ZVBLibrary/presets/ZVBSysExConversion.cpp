/*
 * Turns a dump into a folder of preset files and decides which dumps still need that.
 * ZVBScanSysExFolder walks a folder and keeps the dumps whose marker is absent or out of date;
 * ZVBConvertSysExDump converts one dump. It reads the dump into memory, picks a new folder, saves
 * the current program, lets Convert pass each matching message through the effect into a file,
 * restores the program and writes the marker last. The order matters: the program must be saved
 * before the first ApplySysEx, and the marker may appear only when both the files and the restored
 * program are in order.
 */
#include "ZVBLibrary/presets/ZVBSysExConversion.h"

#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "ZVBLibrary/ZVBChunkCodec.h"
#include "ZVBLibrary/presets/ZVBSysExPreset.h"
#include "common/CommonFile.h"
#include "common/CommonFolderIterator.h"
#include "common/CommonMemStream.h"
#include "common/CommonTime.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace ZVBLibrary
{

namespace
{

const CommonFourCC kSysExType("SYSX");
const CommonFourCC kMidiType("Midi");
const CommonFourCC kPresetType("ZVBp");
// One 64-bit microsecond count; DateBytes fills exactly this many bytes.
constexpr size_t kMarkerSize = 8;
// Held back when the base name is made safe, so a name cut to 252 bytes can still take a suffix
// within 255.
constexpr size_t kSuffixBytes = 3;    // "_01" to "_50"
constexpr size_t kExtensionBytes = 4; // ".zvb"

bool IsDump(const CommonFileSpec& file)
{
    const CommonFourCC type = file.GetExtensionType();
    return type == kSysExType || type == kMidiType;
}

// The 8 bytes of a date-time record, least significant first.
std::vector<unsigned char> DateBytes(const CommonDateTime& date)
{
    std::vector<unsigned char> bytes(kMarkerSize);
    // Unsigned, so the shifts bring in zero bits. A count of 0x0102 is stored as 02 01 and six
    // zeros, whatever the machine's byte order.
    const auto value = static_cast<uint64_t>(date.GetMicroseconds());
    for (size_t i = 0; i < kMarkerSize; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    return bytes;
}

// The whole file into memory; false when it cannot be read or is larger than limit.
bool ReadWhole(const CommonFileSpec& file, int64_t limit, CommonMemStreamWrapper& into)
{
    CommonFileStreamWrapper stream(file);
    bool read = false;
    try
    {
        if (CommonSucceeded(stream.Open(kCommonFileRead)))
        {
            const int64_t size = stream->GetSize();
            // A negative size is refused before the cast to size_t, and the callers' limits (64
            // bytes and 16 MiB) keep the uint32_t casts below lossless.
            if (size >= 0 && size <= limit)
            {
                std::vector<unsigned char> bytes(static_cast<size_t>(size));
                // An empty file skips the copying and still counts as read.
                if (size > 0)
                {
                    stream.Read(bytes.data(), static_cast<uint32_t>(size));
                    into.Write(bytes.data(), static_cast<uint32_t>(size));
                }
                read = CommonSucceeded(into->SetPosition(0));
            }
        }
    }
    catch (CommonResult)
    {
        read = false;
    }
    catch (const std::bad_alloc&)
    {
        read = false;
    }
    // Reached after a caught failure too, so a stream that was opened does not stay open; the mode
    // test passes over one that never opened.
    if (stream.GetFileStream()->GetOpenMode() != kCommonFileClosed)
        stream.Close();
    return read;
}

bool ExistsAt(const std::string& path)
{
    // A thrown result counts as "not there": ChooseOutputFolder then takes the path, and
    // MakeFolder decides whether it can be used.
    try
    {
        return CommonFileSpec(CommonString(path.c_str())).Exists();
    }
    catch (CommonResult)
    {
        return false;
    }
}

// Creates the folder with its missing parents (0755); an existing folder is accepted.
bool MakeFolder(const std::string& path)
{
    CommonFileSpec folder(CommonString(path.c_str()));
    return CommonSucceeded(folder.CreateFolder(true)) && folder.IsFolder();
}

// The output base with its last name made safe (a dump named ".syx" would otherwise put
// the output beside the preset folder), then the first folder not yet there.
bool ChooseOutputFolder(const CommonString& outputBase, std::string& folder)
{
    std::string base(outputBase.GetCString());
    // Only the part after the last colon is made safe, since ZVBSysExSafeName would also replace
    // the separators. "Disk:Dumps:.syx" splits into "Disk:Dumps:" and ".syx", which becomes
    // "_syx".
    const size_t colon = base.rfind(':');
    const std::string head = colon == std::string::npos ? std::string() : base.substr(0, colon + 1);
    const std::string last = colon == std::string::npos ? base : base.substr(colon + 1);
    base = head + ZVBSysExSafeName(last, kSuffixBytes);
    if (!ExistsAt(base))
    {
        folder = base;
        return true;
    }
    for (int32_t suffix = 1; suffix <= kZVBMaxOutputSuffix; ++suffix)
    {
        char text[16];
        // 7 gives "_07". Up to 99 the text is kSuffixBytes long; a higher kZVBMaxOutputSuffix
        // would need more bytes reserved.
        std::snprintf(text, sizeof text, "_%02i", static_cast<int>(suffix));
        if (!ExistsAt(base + text))
        {
            folder = base + text;
            return true;
        }
    }
    return false; // every folder is an earlier conversion, which must not be overwritten
}

// Borrows the current program: restores it from the backup on every exit.
class ProgramBackup
{
public:
    // The effect must outlive this object. The index is noted now, so Restore reads the content
    // back under the same index even if another program has become current. Check Saved() before
    // changing the program.
    explicit ProgramBackup(ZVBAudioEffectX& effect)
        : m_effect(effect), m_index(effect.getProgram()), m_stream(true, 16384)
    {
        m_stream->SetPosition(0);
        m_saved = CommonSucceeded(m_effect.WritePresetContent(m_stream.Get(), m_index, kZVBModeProgram));
    }
    ~ProgramBackup() { Restore(); }
    ProgramBackup(const ProgramBackup&) = delete;
    ProgramBackup& operator=(const ProgramBackup&) = delete;

    bool Saved() const { return m_saved; }
    // True when the program is back as it was (once only; later calls answer the same).
    bool Restore()
    {
        // m_done is set before the attempt, so an explicit Restore followed by the destructor
        // reads the backup once, and a failed attempt is not repeated.
        if (m_done)
            return m_restored;
        m_done = true;
        if (!m_saved)
            return m_restored = false;
        try
        {
            m_restored =
                CommonSucceeded(m_stream->SetPosition(0)) &&
                CommonSucceeded(m_effect.ReadPresetContent(m_stream.Get(), m_index, kZVBModeProgram));
        }
        catch (CommonResult)
        {
            m_restored = false;
        }
        catch (const std::bad_alloc&)
        {
            m_restored = false; // also runs from the destructor, while a failure unwinds
        }
        // Outside the try block, so the effect is refreshed after a failed read as well.
        m_effect.RefreshAllParameters();
        m_effect.updateDisplay();
        return m_restored;
    }

private:
    ZVBAudioEffectX& m_effect;
    int32_t m_index;
    CommonMemStreamWrapper m_stream;
    bool m_saved = false;
    bool m_done = false;
    bool m_restored = false;
};

// The current program as a preset file, replaced whole.
bool WriteProgramFile(ZVBAudioEffectX& effect, const std::string& path)
{
    CommonFileSpec file(CommonString(path.c_str()), kPresetType, CommonFileSpec::kTypeModeExtension);
    // The content is completed in memory first: when WritePresetContent fails, the function
    // returns before the file is touched.
    CommonMemStreamWrapper content(true, 2048);
    if (CommonFailed(effect.WritePresetContent(content.Get(), effect.getProgram(), kZVBModeProgram)))
        return false;
    return CommonSucceeded(ReplaceFileContent(file, content.GetBuffer(),
                                              static_cast<uint32_t>(content->GetSize()), kPresetType));
}

// Both passes read the messages alike: each start found, each message read without error.
template <class Visit> bool ForEachMessage(ICommonStream& dump, ZVBSysExPreset& preset, Visit visit)
{
    if (CommonFailed(dump.SetPosition(0)))
        return false;
    while (ZVBFindNextSysExMessage(dump) >= 0)
    {
        // A bad message does not end the walk: ReadMessage has gone past its 0xF0, so the next
        // search starts behind it.
        if (CommonFailed(preset.ReadMessage(dump)))
            continue;
        // A false from visit stops the walk and becomes its result; a dump without messages gives
        // true.
        if (!visit())
            return false;
    }
    return true;
}

// Two passes are needed because the path of the first file already depends on whether a second
// match follows. The first pass only counts and stops at two; its result is ignored, as stopping
// there is no failure.
bool Convert(ZVBAudioEffectX& effect, ICommonStream& dump, const std::string& folder, int16_t modelCode)
{
    ZVBSysExPreset preset;
    int32_t matches = 0;
    ForEachMessage(dump, preset,
                   [&]
                   {
                       if (preset.MatchesModel(modelCode))
                           ++matches;
                       return matches < 2;
                   });
    const bool grouped = matches >= 2;

    bool haveFirst = false;
    int32_t first = 0;
    return ForEachMessage(dump, preset,
                          [&]
                          {
                              // Taken before the model test, so distances count from the first
                              // readable message even when that one is for another model.
                              if (!haveFirst)
                              {
                                  first = preset.GetPresetNumber();
                                  haveFirst = true;
                              }
                              if (!preset.MatchesModel(modelCode))
                                  return true;
                              // Must come before WriteProgramFile, which saves whatever the
                              // current program holds. A failure here ends the conversion, unlike
                              // a message that cannot be read.
                              if (CommonFailed(effect.ApplySysEx(&preset)))
                                  return false;
                              // With first = 120, number 137 gives d = 17: folder "1", file prefix
                              // "7_". Number 120 itself goes to folder "0" with prefix "0_".
                              const int32_t d = preset.GetPresetNumber() - first;
                              std::string path = folder + ":";
                              if (grouped)
                              {
                                  path += std::to_string(d / 10);
                                  if (!MakeFolder(path))
                                      return false;
                                  path += ":";
                              }
                              const std::string prefix = std::to_string(d % 10) + "_";
                              // A two-byte prefix and the four extension bytes leave 249 bytes for
                              // the name.
                              path += prefix +
                                      ZVBSysExSafeName(preset.GetName(), prefix.size() + kExtensionBytes);
                              return WriteProgramFile(effect, path);
                          });
}

} // namespace

CommonFileSpec ZVBSysExMarkerFor(const CommonFileSpec& dump)
{
    std::string path(dump.GetFullPath().GetCString());
    // For "A:Bank.syx" the extension length is 3, so four characters go, dot included, and the
    // marker is "A:Bank_reg". The size test keeps the subtraction from wrapping; without an
    // extension the whole name is kept.
    const size_t extension = dump.GetExtension().GetLength();
    if (extension > 0 && path.size() > extension)
        path.erase(path.size() - extension - 1);
    return CommonFileSpec(CommonString((path + "_reg").c_str()));
}

bool ZVBSysExDumpIsConverted(const CommonFileSpec& dump)
{
    try
    {
        const CommonFileSpec marker = ZVBSysExMarkerFor(dump);
        if (!marker.Exists())
            return false;
        // A marker above 64 bytes is refused unread; in one of 8 to 64 bytes only the first 8 are
        // compared.
        CommonMemStreamWrapper held(true, 64);
        if (!ReadWhole(marker, 64, held) || held->GetSize() < static_cast<int64_t>(kMarkerSize))
            return false;
        CommonDateTime now;
        // The test is for equality, not for age: a dump replaced by one with an older date is
        // offered again too.
        dump.GetModificationDate(&now);
        const std::vector<unsigned char> expected = DateBytes(now);
        return std::equal(expected.begin(), expected.end(), held.GetBuffer());
    }
    catch (CommonResult)
    {
        return false;
    }
}

CommonResult ZVBScanSysExFolder(const CommonFileSpec& folder, std::vector<CommonFileSpec>& list, bool recurse)
{
    CommonFileTypeList types;
    types.Add(kSysExType);
    types.Add(kMidiType);
    // Wider than what is finally accepted: IsDump below still turns down a file whose extension
    // type is neither of the first two.
    types.Add(CommonFourCC("TEXT"));
    try
    {
        StCommonFolderIterator entries(
            folder, StCommonFolderIterator::kIncludeFiles | StCommonFolderIterator::kIncludeFolders, &types);
        CommonResult result = kCommonOK;
        for (; CommonSucceeded(result); result = entries.Next())
        {
            CommonFileSpec entry;
            if (CommonFailed(result = entries.GetCurrent(&entry)))
                break;
            if (entries.IsFolder())
            {
                if (recurse)
                    ZVBScanSysExFolder(entry, list, recurse);
                continue;
            }
            if (IsDump(entry) && !ZVBSysExDumpIsConverted(entry))
                list.push_back(entry);
        }
        // Running out of entries is the normal end, whether returned here or thrown to the handler
        // below. On another failure the dumps already appended stay in list.
        return result == kCommonErrNoMoreEntries ? kCommonOK : result;
    }
    catch (CommonResult code)
    {
        return code == kCommonErrNoMoreEntries ? kCommonOK : code;
    }
}

int32_t ZVBConvertSysExDump(ZVBAudioEffectX& effect, const CommonFileSpec& dump,
                            const CommonString& outputBase, int16_t modelCode)
{
    try
    {
        // Read before the content: if the dump is modified during the conversion, the marker holds
        // the earlier date and the dump is offered again.
        CommonDateTime modified;
        dump.GetModificationDate(&modified);
        CommonMemStreamWrapper bytes(true, 16384);
        if (!ReadWhole(dump, kZVBMaxSysExDumpSize, bytes))
            return 1;
        std::string folder;
        // Done after reading, so an unreadable dump creates no folder. A later failure leaves the
        // folder in place, and the next attempt moves on to another suffix.
        if (!ChooseOutputFolder(outputBase, folder) || !MakeFolder(folder))
            return 1;
        ProgramBackup backup(effect);
        if (!backup.Saved())
            return 1; // nothing is applied to a program that could not be put back
        // A dump without a matching message also counts as converted.
        const bool converted = Convert(effect, *bytes.Get(), folder, modelCode);
        // Restore stands first so that it runs even when the conversion failed, and a failed
        // restore also withholds the marker. Exits by exception are left to the destructor.
        if (!backup.Restore() || !converted)
            return 1;
        // Only a finished conversion hides the dump.
        const std::vector<unsigned char> marker = DateBytes(modified);
        return CommonSucceeded(ReplaceFileContent(ZVBSysExMarkerFor(dump), marker.data(),
                                                  static_cast<uint32_t>(marker.size()), CommonFourCC()))
                   ? 0
                   : 1;
    }
    catch (CommonResult)
    {
        return 1;
    }
    catch (const std::bad_alloc&)
    {
        return 1;
    }
}

} // namespace ZVBLibrary
