#include "ZVBLibrary/gui/ZVBPictureList.h"

#include <mutex>
#include <new>

namespace ZVBLibrary
{
namespace
{

using PictureCache = CommonList<ZVBPictureHandle, long>;

std::mutex g_cacheMutex;
int32_t g_instanceCount = 0;
PictureCache* g_cache = nullptr;

// Position of the handle with the id in the cache, -1 when absent. Caller holds the mutex.
int32_t FindHandle(int32_t resourceId)
{
    int32_t index = 0;
    for (PictureCache::Node* node = g_cache->GetHead(); node != nullptr; node = node->m_next, ++index)
    {
        if (node->Get().GetId() == resourceId)
        {
            return index;
        }
    }
    return -1;
}

} // namespace

ZVBPictureHandle::ZVBPictureHandle(long resourceId)
    : m_bitmap(platform::gui::Bitmap::Load(int32_t(resourceId))), m_resourceId(int32_t(resourceId))
{
}

ZVBPictureHandle::~ZVBPictureHandle()
{
    if (m_bitmap != nullptr)
    {
        m_bitmap->Forget();
    }
}

ZVBPictureList::ZVBPictureList()
{
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    ++g_instanceCount;
}

ZVBPictureList::~ZVBPictureList()
{
    PictureCache* emptied = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_cacheMutex);
        if (g_instanceCount == 0)
        {
            return;
        }
        if (--g_instanceCount == 0)
        {
            emptied = g_cache;
            g_cache = nullptr;
        }
    }
    delete emptied; // each handle drops its reference
}

platform::gui::Bitmap* ZVBPictureList::GetBitmap(int32_t resourceId) noexcept
{
    if (resourceId <= 0)
    {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    if (g_cache == nullptr)
    {
        g_cache = new (std::nothrow) PictureCache();
        if (g_cache == nullptr)
        {
            return nullptr;
        }
    }
    int32_t index = FindHandle(resourceId);
    if (index < 0)
    {
        // A handle without a bitmap counts as id 0, so a missing picture is not found
        // again: it is added, looked for, and taken out below.
        if (g_cache->AddTail(long(resourceId)) == 0)
        {
            return nullptr;
        }
        index = FindHandle(resourceId);
        if (index < 0)
        {
            g_cache->RemoveIndex(g_cache->GetCount() - 1);
            return nullptr;
        }
    }
    return g_cache->GetAt(index)->Get().GetBitmap();
}

int32_t ZVBPictureList::GetInstanceCount() noexcept
{
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    return g_instanceCount;
}

int32_t ZVBPictureList::GetCachedCount() noexcept
{
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    return g_cache != nullptr ? g_cache->GetCount() : 0;
}

} // namespace ZVBLibrary
