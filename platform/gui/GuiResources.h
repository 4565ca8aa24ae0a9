#pragma once
// The process's embedded picture resources: PNG bytes by numeric id. Generated tables
// register themselves here (the product's artwork, the tests' artwork); bitmaps are
// loaded from them by id. Any thread; a mutex guards the registry.

#include <cstddef>
#include <cstdint>

namespace platform::gui
{

struct ResourceEntry
{
    int32_t id;
    const uint8_t* bytes;
    size_t size;
};

// Adds a table (static storage, never freed) of entries; a table added twice counts once.
// An id already known keeps its first bytes.
void RegisterResources(const ResourceEntry* entries, size_t count);

// The bytes of the resource with the id; false (bytes null, size 0) when there is none.
bool FindResource(int32_t id, const uint8_t*& bytes, size_t& size);

} // namespace platform::gui
