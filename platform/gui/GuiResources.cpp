/*
 * Keeps a list of registered tables and finds a picture's bytes by a linear scan in registration
 * order, under one mutex. Only a table's pointer and count are stored, so the entries must stay
 * alive and unchanged while lookups can happen.
 */
#include "platform/gui/GuiResources.h"

#include <mutex>
#include <vector>

namespace platform::gui
{
namespace
{

struct Table
{
    const ResourceEntry* entries;
    size_t count;
};

std::mutex& RegistryMutex()
{
    // Built on the first call, so tables may register from static initialisers in whatever order
    // those run.
    static std::mutex mutex;
    return mutex;
}

std::vector<Table>& Tables()
{
    static std::vector<Table> tables;
    return tables;
}

} // namespace

void RegisterResources(const ResourceEntry* entries, size_t count)
{
    if (entries == nullptr || count == 0)
    {
        return;
    }
    std::lock_guard<std::mutex> lock(RegistryMutex());
    for (const Table& table : Tables())
    {
        if (table.entries == entries)
        {
            return;
        }
    }
    try
    {
        Tables().push_back(Table{entries, count});
    }
    catch (...)
    {
        // Out of memory: the table stays unknown and its bitmaps count as missing.
    }
}

bool FindResource(int32_t id, const uint8_t*& bytes, size_t& size)
{
    bytes = nullptr;
    size = 0;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    for (const Table& table : Tables())
    {
        for (size_t i = 0; i < table.count; ++i)
        {
            // An entry with null bytes or size 0 is passed over, so a later table can still supply
            // that id.
            if (table.entries[i].id == id && table.entries[i].bytes != nullptr && table.entries[i].size > 0)
            {
                bytes = table.entries[i].bytes;
                size = table.entries[i].size;
                return true;
            }
        }
    }
    return false;
}

} // namespace platform::gui
