#pragma once
// Reference-counted bitmaps: an ARGB32 image decoded from an embedded PNG resource.
// A new bitmap holds one reference; Forget drops one and deletes the bitmap at zero.
// The count is atomic so that bitmaps may be shared between editors built on different
// threads; the pixels are never changed after loading.

#include <atomic>
#include <cstdint>

#include "platform/gui/GuiGeometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace platform::gui
{

class Bitmap
{
public:
    // The bitmap of the resource with the id, holding one reference; null when there is no
    // such resource, its bytes do not decode as PNG or the picture is 0 x 0.
    static Bitmap* Load(int32_t resourceId) noexcept;
    // A bitmap decoded from PNG bytes (same failures as Load).
    static Bitmap* FromPng(const uint8_t* bytes, size_t size, int32_t resourceId = 0) noexcept;

    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    void Remember() noexcept { m_references.fetch_add(1, std::memory_order_relaxed); }
    void Forget() noexcept;
    int32_t GetReferenceCount() const noexcept { return m_references.load(std::memory_order_relaxed); }

    int32_t GetWidth() const noexcept { return m_width; }
    int32_t GetHeight() const noexcept { return m_height; }
    int32_t GetResourceId() const noexcept { return m_resourceId; }
    // The decoded ARGB32 image (premultiplied alpha), owned by the bitmap.
    cairo_surface_t* GetSurface() const noexcept { return m_surface; }
    // One pixel as 0xAARRGGBB (premultiplied); 0 outside the picture.
    uint32_t GetPixel(int32_t x, int32_t y) const noexcept;

private:
    Bitmap(cairo_surface_t* surface, int32_t resourceId) noexcept;
    ~Bitmap();

    std::atomic<int32_t> m_references{1};
    cairo_surface_t* m_surface;
    int32_t m_width;
    int32_t m_height;
    int32_t m_resourceId;
};

// Holds one reference for its lifetime.
class BitmapRef
{
public:
    BitmapRef() = default;
    // Takes over a reference the caller holds (as Bitmap::Load gives one).
    static BitmapRef Adopt(Bitmap* bitmap) noexcept
    {
        BitmapRef ref;
        ref.m_bitmap = bitmap;
        return ref;
    }
    // Adds a reference of its own.
    explicit BitmapRef(Bitmap* bitmap) noexcept : m_bitmap(bitmap)
    {
        if (m_bitmap != nullptr)
        {
            m_bitmap->Remember();
        }
    }
    BitmapRef(const BitmapRef& other) noexcept : BitmapRef(other.m_bitmap) {}
    BitmapRef(BitmapRef&& other) noexcept : m_bitmap(other.m_bitmap) { other.m_bitmap = nullptr; }
    BitmapRef& operator=(BitmapRef other) noexcept
    {
        Bitmap* held = m_bitmap;
        m_bitmap = other.m_bitmap;
        other.m_bitmap = held;
        return *this;
    }
    ~BitmapRef()
    {
        if (m_bitmap != nullptr)
        {
            m_bitmap->Forget();
        }
    }

    Bitmap* Get() const noexcept { return m_bitmap; }
    Bitmap* operator->() const noexcept { return m_bitmap; }
    Bitmap& operator*() const noexcept { return *m_bitmap; }
    explicit operator bool() const noexcept { return m_bitmap != nullptr; }

private:
    Bitmap* m_bitmap = nullptr;
};

} // namespace platform::gui
