// Writes the reverb's built-in bank, g_DefaultBankChunk, as the C++ source file that the
// editor's "Save Bank as source code..." command writes, from the factory table below.
//   defaultbank-gen FILE           writes FILE
//   defaultbank-gen --check FILE   exit 0 when FILE holds exactly what would be written
//
// The bank is one outer chunk ("ZVBC", version 0x100, length) holding a bank chunk
// ("ABnk") of 56 programs: the 36 factory programs, then 20 named "Default". Each
// program holds the parameters 0 to 12 (13 and 14 are hidden state, never in program
// content); every number is big-endian. Each value is the float nearest to the decimal
// printed in the table (strtof rounds correctly).

#include "ZVBLibrary/ZVBBankSource.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

constexpr uint32_t kUniqueID = 0x51355452u; // 'Q5TR'
// Both the count stored in the bank header and the number of times BuildBank loops, so the two
// cannot disagree. Entries past the factory table are filled with "Default" programs.
constexpr int kPrograms = 56;
// Goes only into each program's record. The number of parameter chunks written comes from
// kSavedParameters.
constexpr int kAutomatable = 5;
// Sizes the value array in BuildBank, the count in the program record and the loop that writes the
// parameter chunks. A change also needs values for the new ids.
constexpr int kSavedParameters = 13;

struct FactoryProgram
{
    // Written to the bank letter for letter and used again to build the program's path, so any
    // edit here changes the output that --check compares.
    const char* name;
    // "Decay Time", "Color", "Pre Delay", "Wet Dry Mix", "Kill Dry", "Wet Level",
    // "Early Level", "Dry Level", as plain values to six significant digits.
    const char* values[8];
};

// clang-format off
const FactoryProgram kFactory[] = {
    {"Gentle Vocal Boooth",      {"123.443", "0",        "50",      "36.9792", "1", "0",        "0",        "-49"}},
    {"Airy Space Solo Instrume", {"228.094", "43.2292",  "43.2292", "36.9792", "1", "0",        "0",        "-49"}},
    {"Favourite Bright Vocal",   {"141.543", "40.1042",  "54.1667", "36.9792", "1", "0",        "0",        "-49"}},
    {"Favourite Dark Vocal",     {"139.656", "-17.1875", "54.1667", "36.9792", "1", "0",        "0",        "-49"}},
    {"Favourite Vocal",          {"138.182", "34",       "54",      "36.9792", "1", "0",        "0",        "-49"}},
    {"A Touch of Hall",          {"104.281", "14",       "54",      "36.9792", "1", "0",        "0",        "-49"}},
    {"Booth Bright",             {"119.021", "33.3333",  "54",      "36.9792", "1", "0",        "0",        "-49"}},
    {"Booth Favourite",          {"117.547", "39.0625",  "23.9583", "36.9792", "1", "0",        "0",        "-49"}},
    {"Booth medium",             {"121.969", "-29.1667", "54",      "36.9792", "1", "0",        "0",        "-49"}},
    {"Bright Female",            {"120.495", "31.25",    "54",      "36.9792", "1", "0",        "0",        "-49"}},
    {"Brigh Male",               {"120.495", "41.1458",  "54",      "36.9792", "1", "0",        "0",        "-49"}},
    {"Dark and long",            {"173.557", "-39.0625", "54",      "36.9792", "1", "0",        "0",        "-49"}},
    {"Guitar Room",              {"80.6979", "36.9792",  "43.2292", "36.9792", "1", "0",        "0",        "-49"}},
    {"Guitar Strum Hall",        {"132.286", "36.9792",  "60",      "36.9792", "1", "0",        "0",        "-49"}},
    {"Hall 1",                   {"120.495", "16",       "66",      "48",      "1", "0",        "0",        "-49"}},
    {"Hall 2",                   {"114.599", "1.99999",  "51.0417", "48",      "1", "0",        "0",        "-49"}},
    {"Hall 3",                   {"141.13",  "16",       "66",      "48",      "1", "0",        "0",        "-49"}},
    {"Orchestral Hall",          {"252.267", "-10",      "66",      "36.9792", "1", "0",        "0",        "-49"}},
    {"Vocal Ensemble",           {"125.86",  "33.3333",  "54",      "36.9792", "1", "0",        "0",        "-49"}},
    {"Spoken Room",              {"39.4271", "-5.20833", "44.7917", "36.9792", "1", "0",        "0",        "-49"}},
    {"Tight Bright Hall",        {"39.4271", "36.9792",  "60",      "36.9792", "1", "0",        "0",        "-49"}},
    {"Tight Dark Hall",          {"43.849",  "-32",      "60",      "36.9792", "1", "0",        "0",        "-49"}},
    {"Airy Space Solo Instr In", {"229.568", "43.2292",  "43.2292", "36.9792", "0", "-17.8213", "-17.8213", "-8.61185"}},
    {"Favourite Bright Vocal I", {"139.656", "40",       "54",      "20",      "0", "-27.0893", "-27.0893", "-4.22312"}},
    {"Favourite Dark Vocal Ins", {"138.182", "-17.1875", "54",      "18.75",   "0", "-27.9619", "-27.9619", "-3.93315"}},
    {"Favourite Vocal Insert",   {"139.656", "31.25",    "54",      "20.8333", "0", "-26.5267", "-26.5267", "-4.41866"}},
    {"Guitar Strum Hall Insert", {"132.286", "36.9792",  "60",      "30",      "0", "-21.1581", "-21.1581", "-6.69718"}},
    {"Hall 1 Insert",            {"124.917", "16",       "66",      "43.2292", "0", "-15.2211", "-15.2211", "-10.4862"}},
    {"Hall 2 Insert",            {"114.599", "2",        "51.0417", "47.9167", "0", "-13.4604", "-13.4604", "-12.0089"}},
    {"Hall 3 Insert",            {"139.656", "16",       "66",      "39.0625", "0", "-16.9188", "-16.9188", "-9.21846"}},
    {"Orchestral Hall Insert",   {"252.267", "-9.99999", "66",      "36.9792", "0", "-17.8213", "-17.8213", "-8.61185"}},
    {"Tight Bright Hall Insert", {"98.3854", "36.9792",  "60.6667", "36.4583", "0", "-18.053",  "-18.053",  "-8.46287"}},
    {"Tight Dark Hall Insert",   {"91.0156", "-32",      "60",      "56",      "0", "-10.7292", "-10.7292", "-14.9214"}},
    {"Vocal Ensemble Insert",    {"123.443", "32.8125",  "54",      "36.9792", "0", "-17.8213", "-17.8213", "-8.61185"}},
    {"Vocal Hall Insert",        {"160.292", "34.8958",  "30",      "26.0417", "0", "-23.3125", "-23.3125", "-5.68321"}},
    {"Vocal Hall",               {"198.615", "34.8958",  "30",      "36.9792", "1", "0",        "0",        "-49"}},
};
// clang-format on
constexpr int kFactoryCount = static_cast<int>(sizeof kFactory / sizeof kFactory[0]);
// Programs from index kFactoryCount on become "Default", so one more or one fewer row would shift
// where they start and how many there are. The build stops instead.
static_assert(kFactoryCount == 36);

// Programs 36 to 55: "Decay Time" to "Kill Dry"; then the three levels, -49 dB dry in
// program 36, -12.7222 dB (the law at a mix of 50) in all three for the others.
const char* const kDefaultValues[5] = {"7", "0", "0", "0", "1"};
const char* const kFirstDefaultLevels[3] = {"0", "0", "-49"};
const char* const kOtherDefaultLevels[3] = {"-12.7222", "-12.7222", "-12.7222"};

// Parameters 8 to 12 in every program: "MeterDummy", "MeterFallBack", "MeterHoldTime",
// "MeterHoldFall", "Reverb Type".
const char* const kMeterValues[5] = {"0", "30", "10", "30", "0"};

// Append-only byte buffer with nested chunks. Each Begin needs its own End, innermost chunk first,
// and an End without an open chunk is undefined because it reads the back of an empty vector.
class Writer
{
public:
    // Most significant byte first whatever the machine's own byte order: 0x100 becomes 00 00 01
    // 00.
    void Word(uint32_t w)
    {
        for (int s = 24; s >= 0; s -= 8)
            m_bytes.push_back(static_cast<unsigned char>(w >> s));
    }
    // Appends exactly n bytes, with neither a length nor a terminator. Callers write the length
    // themselves and count the null into n where the format has one.
    void Text(const char* text, size_t n) { m_bytes.insert(m_bytes.end(), text, text + n); }
    void Text(const std::string& text) { Text(text.data(), text.size()); }
    void Float(const char* decimal)
    {
        // The program never calls setlocale, so the "C" locale holds and '.' is the decimal point
        // strtof expects.
        const float f = std::strtof(decimal, nullptr);
        uint32_t w = 0;
        // Copies the bit pattern rather than converting the value, so Word can store it
        // big-endian: "1" becomes 3F 80 00 00.
        std::memcpy(&w, &f, sizeof w);
        Word(w);
    }
    // A chunk header whose length End patches.
    void Begin(const char* id, const char* tag)
    {
        Text(id, 4);
        Text(tag, 4);
        // Remembers where the length word will sit, before its zero placeholder is appended.
        m_open.push_back(m_bytes.size());
        Word(0);
    }
    void End()
    {
        const size_t at = m_open.back();
        m_open.pop_back();
        // Counts what follows the length word, nested chunks with their headers included. A
        // parameter chunk holds six 4-byte items, so its length is 24 and the whole chunk takes 36
        // bytes.
        const auto length = static_cast<uint32_t>(m_bytes.size() - at - 4);
        for (int i = 0; i < 4; ++i)
            m_bytes[at + static_cast<size_t>(i)] = static_cast<unsigned char>(length >> (24 - 8 * i));
    }
    const std::vector<unsigned char>& Bytes() const { return m_bytes; }

private:
    std::vector<unsigned char> m_bytes;
    // Offsets of the length words still to be patched, innermost last. They are offsets rather
    // than pointers because m_bytes may reallocate as it grows.
    std::vector<size_t> m_open;
};

// Writes one program as a chunk: fixed record, name, path, then a nested chunk per parameter. The
// position in values is the parameter id, and each entry must be a valid decimal string.
void WriteProgram(Writer& w, int index, const std::string& name, const std::string& path,
                  const char* const values[kSavedParameters])
{
    w.Begin("ZVBC", "APre");
    // Seven words are given and the other nine are zero-initialised, so the record always takes 16
    // * 4 = 64 bytes, the value of its first word.
    const uint32_t record[16] = {64,
                                 kUniqueID,
                                 0x30313030u /* "0100" */,
                                 kSavedParameters,
                                 kAutomatable,
                                 static_cast<uint32_t>(index),
                                 static_cast<uint32_t>(path.size())};
    for (uint32_t word : record)
        w.Word(word);
    // The name's length includes its terminating null, while the path's length, already in the
    // record, does not. "Hall 1" gives 7 here and its path "\Hall 1.zvb" gives 11.
    w.Word(static_cast<uint32_t>(name.size() + 1));
    w.Text(name.c_str(), name.size() + 1);
    w.Text(path);
    for (int id = 0; id < kSavedParameters; ++id)
    {
        w.Begin("ZVBC", "APar");
        w.Word(20);
        w.Word(kUniqueID);
        w.Text("0100", 4);
        w.Word(static_cast<uint32_t>(id));
        w.Word(4);
        w.Float(values[id]);
        w.End();
    }
    w.End();
}

std::vector<unsigned char> BuildBank()
{
    Writer w;
    w.Text("ZVBC", 4);
    w.Word(0x100);
    // Begin cannot write this header, since it puts a tag where the version belongs, so the length
    // is filled in by hand at offset 8.
    w.Word(0); // patched below: the outer header carries a version, not a tag
    w.Begin("ZVBC", "ABnk");
    w.Word(20);
    w.Word(kUniqueID);
    w.Text("0100", 4);
    w.Word(kPrograms);
    w.Word(0);
    // "Default Bank" has 12 characters; the thirteenth byte is the literal's terminating null. The
    // two 13s must change together with the text.
    w.Word(13);
    w.Text("Default Bank", 13);
    for (int k = 0; k < kPrograms; ++k)
    {
        // Holds pointers into the static tables, so nothing is copied or freed. Both branches
        // below must fill entries 0 to 7, as only 8 to 12 are set in common.
        const char* values[kSavedParameters];
        for (int i = 0; i < 5; ++i)
            values[8 + i] = kMeterValues[i];
        if (k < kFactoryCount)
        {
            for (int i = 0; i < 8; ++i)
                values[i] = kFactory[k].values[i];
            const std::string name = kFactory[k].name;
            WriteProgram(w, k, name, "\\" + name + ".zvb", values);
        }
        else
        {
            for (int i = 0; i < 5; ++i)
                values[i] = kDefaultValues[i];
            // Only program 36, the first after the factory table, takes the first set of levels;
            // 37 to 55 take the other.
            for (int i = 0; i < 3; ++i)
                values[5 + i] = k == kFactoryCount ? kFirstDefaultLevels[i] : kOtherDefaultLevels[i];
            WriteProgram(w, k, "Default", "", values);
        }
    }
    w.End();
    // Works on a copy because Bytes gives read-only access. The bank chunk must be closed by now,
    // or its own length would still be zero.
    std::vector<unsigned char> bytes = w.Bytes();
    // The 12 bytes left out are the outer id, version and length. The bank chunk's own 12-byte
    // header is counted.
    const auto rest = static_cast<uint32_t>(bytes.size() - 12);
    for (int i = 0; i < 4; ++i)
        bytes[8 + static_cast<size_t>(i)] = static_cast<unsigned char>(rest >> (24 - 8 * i));
    return bytes;
}

// Status 2 marks a wrong command line, apart from the 1 returned for a file that cannot be read or
// written or that differs.
int Usage()
{
    std::fprintf(stderr, "usage: defaultbank-gen [--check] FILE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 2 && !check)
        return Usage();
    const char* path = argv[argc - 1];
    const std::vector<unsigned char> bank = BuildBank();
    // Built before the modes part, so --check compares against the very text that a plain run
    // would write.
    const std::string text = ZVBLibrary::ZVBBankSourceText(bank.data(), bank.size());
    if (check)
    {
        // Binary mode here and in the writing branch keeps line endings untranslated, which makes
        // the comparison byte for byte.
        std::ifstream in(path, std::ios::binary);
        if (!in)
        {
            std::fprintf(stderr, "defaultbank-gen: cannot read %s\n", path);
            return 1;
        }
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string present((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (present != text)
        {
            std::fprintf(stderr,
                         "defaultbank-gen: %s is not what the factory table gives; run defaultbank-gen %s\n",
                         path, path);
            return 1;
        }
        return 0;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffered text, so the single test below catches a failed open, write or
    // final flush. Testing earlier could miss an error that shows only on flushing.
    out.close();
    if (!out)
    {
        std::fprintf(stderr, "defaultbank-gen: cannot write %s\n", path);
        return 1;
    }
    return 0;
}
