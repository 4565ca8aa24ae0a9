/*
 * Checks a bitmap cache shared by all live ZVBPictureList objects. The first request for an id
 * loads the bitmap, later ones get the same pointer, and the cache empties when the last list
 * goes. The instance count is shared as well, so each test must start and end with no list alive.
 */
#include "ZVBLibrary/gui/ZVBPictureList.h"

#include <gtest/gtest.h>

#include "tools/artwork-gen/Artwork.h"
#include "tools/artwork-gen/ArtworkTable.h"

using namespace ZVBLibrary;
using platform::gui::Bitmap;
using platform::gui::BitmapRef;

namespace
{

class ZVBPictureListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        artwork::RegisterTestArtwork();
        ASSERT_EQ(ZVBPictureList::GetInstanceCount(), 0);
    }
    void TearDown() override { EXPECT_EQ(ZVBPictureList::GetInstanceCount(), 0); }
};

TEST_F(ZVBPictureListTest, TwoEditorsShareOneBitmapLoadedOnce)
{
    ZVBPictureList first;
    ZVBPictureList second;
    Bitmap* a = first.GetBitmap(9002);
    Bitmap* b = second.GetBitmap(9002);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(ZVBPictureList::GetCachedCount(), 1);
    EXPECT_EQ(a->GetReferenceCount(), 1); // the cache's own, not one per request
    EXPECT_EQ(a->GetWidth(), 10);
}

TEST_F(ZVBPictureListTest, IdsWithoutADecodablePictureAnswerNullAndLeaveNoEntry)
{
    ZVBPictureList editor;
    ASSERT_NE(editor.GetBitmap(9001), nullptr);
    for (const int32_t id : {0, -1, -9001, 12345, artwork::kTestBrokenId})
    {
        // The second attempt shows that a failed request leaves nothing behind that a repeat could
        // find. The count stays at 1 for the 9001 loaded above.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            EXPECT_EQ(editor.GetBitmap(id), nullptr) << id;
            EXPECT_EQ(ZVBPictureList::GetCachedCount(), 1) << id;
        }
    }
}

TEST_F(ZVBPictureListTest, LastEditorEmptiesTheCacheWhileHeldBitmapsLiveOn)
{
    auto* first = new ZVBPictureList;
    BitmapRef held;
    {
        ZVBPictureList second;
        held = BitmapRef(second.GetBitmap(9003));
        ASSERT_TRUE(held);
    }
    EXPECT_EQ(ZVBPictureList::GetCachedCount(), 1); // one editor left keeps the cache
    delete first;
    EXPECT_EQ(ZVBPictureList::GetCachedCount(), 0);
    EXPECT_EQ(held->GetReferenceCount(), 1); // only ours is left
    EXPECT_EQ(held->GetPixel(0, 7), 0xFF00FF00u);

    ZVBPictureList again; // the next request builds the cache anew
    EXPECT_NE(again.GetBitmap(9003), nullptr);
    // The old bitmap is still held, so its address cannot have been reused; a different pointer
    // proves a new load.
    EXPECT_NE(again.GetBitmap(9003), held.Get());
}

} // namespace
