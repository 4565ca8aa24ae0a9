// Mode tables: named sets of initial data-parameter values for the blocks of a graph.
//
// The tables are plain constant data, supplied to the manager as an array of
// ModeTableEntry {mode name, descriptor}. A descriptor is an array of ModeRecord
// {block instance name, data-parameter name, byte count, blob}, applied in order; every
// blob holds exactly one value in the VX data stream form (engine/VXSocket.h): 8-byte
// big-endian doubles for the type code, the dimension count, each dimension and each REAL
// element, STRING elements as NUL-terminated text. For example a one-element REAL 0.5:
//
//     static const unsigned char kHalf[] = {
//         0x40, 0, 0, 0, 0, 0, 0, 0,    // 2.0: REAL
//         0x3F, 0xF0, 0, 0, 0, 0, 0, 0, // 1.0: one dimension
//         0x3F, 0xF0, 0, 0, 0, 0, 0, 0, // 1.0: of one element
//         0x3F, 0xE0, 0, 0, 0, 0, 0, 0};// 0.5
//     static const ModeRecord kRecords[] = {{"WET_GAIN", "GainDb", sizeof kHalf, kHalf}};
//     static const ModeDescriptor kMode44100 = {1, kRecords};
//     const ModeTableEntry g_Modes[] = {{"Mode44100", &kMode44100}};
//
// VXAlgorithmManager::SetDefaultModes(g_Modes, std::size(g_Modes)), called by a
// registration function at program start, hands them to every manager made by
// VXAlgorithmManager::Create. Threads: read-only after construction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ModeRecord
{
    const char* block;
    const char* parameter;
    uint32_t byteCount;
    const unsigned char* blob;
};

struct ModeDescriptor
{
    uint32_t recordCount;
    const ModeRecord* records;
};

struct ModeTableEntry
{
    const char* name;
    const ModeDescriptor* descriptor;
};

class ModeTable
{
public:
    // Enters every mode given (none when entries is null); neither entries nor descriptors
    // are copied or owned.
    ModeTable(const ModeTableEntry* entries, size_t count);

    // Exact names, letter case included; fails with "The specified Mode does not exist.", or
    // with kNoModesRegistered's text when the table holds no mode at all.
    const ModeDescriptor* Find(const std::string& name) const;
    // Appends every name in ascending order, without clearing.
    void GetNames(std::vector<std::string>& names) const;

private:
    std::map<std::string, const ModeDescriptor*> m_Modes;
};
