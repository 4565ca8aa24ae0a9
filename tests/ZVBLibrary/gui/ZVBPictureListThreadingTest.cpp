#include "ZVBLibrary/gui/ZVBPictureList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tools/artwork-gen/Artwork.h"

using namespace ZVBLibrary;

namespace
{

// Hosts may build and destroy editors on several threads at once: every editor that
// asks while another one lives gets the same bitmap, and the cache ends empty.
TEST(ZVBPictureListThreadingTest, EditorsOnManyThreadsShareTheCache)
{
    artwork::RegisterTestArtwork();
    ZVBPictureList keeper;
    platform::gui::Bitmap* expected = keeper.GetBitmap(9002);
    ASSERT_NE(expected, nullptr);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 200; ++i)
                {
                    ZVBPictureList editor;
                    if (editor.GetBitmap(9002) != expected)
                    {
                        ++mismatches;
                    }
                    // Misses and other ids exercise adding and removing entries concurrently.
                    editor.GetBitmap(i % 2 == 0 ? 9003 : 777 + t);
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(ZVBPictureList::GetInstanceCount(), 1);
    EXPECT_EQ(ZVBPictureList::GetCachedCount(), 2);
}

} // namespace
