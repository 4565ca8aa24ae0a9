#pragma once
// The process-wide picture cache: bitmaps loaded once by resource id and shared by every
// editor and control of the process. ZVBPictureList is a base of every editor; it counts
// its instances, and the last one destroyed empties the cache (bitmaps that controls
// still hold live on through their own references). Hosts may build editors on threads
// other than their UI thread, so one mutex guards the cache and the count.

#include <cstdint>

#include "common/CommonList.h"
#include "platform/gui/GuiBitmap.h"

namespace ZVBLibrary
{

class ZVBPictureHandle
{
public:
    // Loads the bitmap of the resource id; a missing or undecodable picture leaves none
    // (GetId then answers 0).
    explicit ZVBPictureHandle(long resourceId);
    virtual ~ZVBPictureHandle();
    ZVBPictureHandle(const ZVBPictureHandle&) = delete;
    ZVBPictureHandle& operator=(const ZVBPictureHandle&) = delete;

    platform::gui::Bitmap* GetBitmap() const { return m_bitmap; }
    // The resource id, or 0 when there is no bitmap.
    int32_t GetId() const { return m_bitmap != nullptr ? m_resourceId : 0; }

private:
    platform::gui::Bitmap* m_bitmap;
    int32_t m_resourceId;
};

class ZVBPictureList
{
public:
    ZVBPictureList();
    virtual ~ZVBPictureList();
    ZVBPictureList(const ZVBPictureList&) = delete;
    ZVBPictureList& operator=(const ZVBPictureList&) = delete;

    // The cached bitmap of the resource id, loading it on first use; null for ids <= 0,
    // ids without a picture and pictures that do not decode (no entry stays behind, so the
    // next call tries again). The cache keeps the reference; a caller that keeps the
    // bitmap past the last editor takes a reference of its own. Never throws; any thread.
    static platform::gui::Bitmap* GetBitmap(int32_t resourceId) noexcept;

    // For tests and diagnostics.
    static int32_t GetInstanceCount() noexcept;
    static int32_t GetCachedCount() noexcept;
};

} // namespace ZVBLibrary
