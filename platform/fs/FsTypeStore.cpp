/*
 * Keeps type and creator codes in one process-wide map from path to codes, with each function
 * holding the store's mutex for its whole lookup or change. Paths are compared as plain text, so
 * two spellings of one file have separate entries.
 */
#include "platform/fs/FsTypeStore.h"

#include <map>
#include <mutex>

namespace zvb::fs
{

namespace
{

struct ItemTypes
{
    std::uint32_t fileType;
    std::uint32_t creator;
};

struct TypeStore
{
    std::mutex lock;
    std::map<std::string, ItemTypes> items;
};

TypeStore& Store()
{
    // A function-local static is built on first use, and the language makes that step thread-safe.
    static TypeStore store;
    return store;
}

} // namespace

void SetItemTypes(const std::string& posixPath, std::uint32_t fileType, std::uint32_t creator)
{
    TypeStore& store = Store();
    std::lock_guard<std::mutex> hold(store.lock);
    store.items[posixPath] = ItemTypes{fileType, creator};
}

bool GetItemTypes(const std::string& posixPath, std::uint32_t& fileType, std::uint32_t& creator)
{
    TypeStore& store = Store();
    std::lock_guard<std::mutex> hold(store.lock);
    auto it = store.items.find(posixPath);
    if (it == store.items.end())
    {
        fileType = 0;
        creator = 0;
        return false;
    }
    fileType = it->second.fileType;
    creator = it->second.creator;
    return true;
}

void ForgetItemTypes(const std::string& posixPath)
{
    TypeStore& store = Store();
    std::lock_guard<std::mutex> hold(store.lock);
    store.items.erase(posixPath);
}

void MoveItemTypes(const std::string& fromPosixPath, const std::string& toPosixPath)
{
    TypeStore& store = Store();
    std::lock_guard<std::mutex> hold(store.lock);
    auto it = store.items.find(fromPosixPath);
    if (it == store.items.end())
    {
        // The file now at the target path had no codes, so those of the file it replaced must not
        // remain.
        store.items.erase(toPosixPath);
        return;
    }
    // Copied before the erase, which invalidates the iterator. Inserting last also keeps the entry
    // when both paths are equal.
    ItemTypes types = it->second;
    store.items.erase(it);
    store.items[toPosixPath] = types;
}

} // namespace zvb::fs
