/*
 * Builds a map from mode names to descriptors out of a constant array and answers lookups from it.
 */
#include "engine/ModeTable.h"

#include "engine/VXErrorTexts.h"

ModeTable::ModeTable(const ModeTableEntry* entries, size_t count)
{
    // Entries without a name or descriptor are skipped; a repeated name keeps its last descriptor.
    for (size_t i = 0; entries && i < count; ++i)
        if (entries[i].name && entries[i].descriptor)
            m_Modes[entries[i].name] = entries[i].descriptor;
}

const ModeDescriptor* ModeTable::Find(const std::string& name) const
{
    auto it = m_Modes.find(name);
    if (it == m_Modes.end())
        throw m_Modes.empty() ? VXErr::kNoModesRegistered : VXErr::kNoSuchMode;
    return it->second;
}

void ModeTable::GetNames(std::vector<std::string>& names) const
{
    for (const auto& mode : m_Modes)
        names.push_back(mode.first);
}
