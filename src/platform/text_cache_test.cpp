// The texts kept for opening again stay within their room: a text too large
// is never kept, and the one opened longest ago goes first.
#include "platform/text_cache.h"

#include <gtest/gtest.h>

namespace zs {
namespace {

std::shared_ptr<const std::string> text_of(std::size_t size) {
    return std::make_shared<const std::string>(size, 'x');
}

TEST(TextCache, KeepsSmallTextsOpenedLastWithinItsRoom) {
    TextCache cache;
    cache.keep("big", text_of(TextCache::TEXT_MAX + 1));
    EXPECT_EQ(cache.find("big"), nullptr) << "a text too large is never kept";
    cache.keep("edge", text_of(TextCache::TEXT_MAX));
    EXPECT_NE(cache.find("edge"), nullptr);

    // Sixteen texts of the largest size fill the room exactly.
    constexpr std::size_t FIT = TextCache::TOTAL_MAX / TextCache::TEXT_MAX;
    for (std::size_t i = 1; i < FIT; ++i)
        cache.keep("t" + std::to_string(i), text_of(TextCache::TEXT_MAX));
    EXPECT_TRUE(cache.contains("edge") && cache.contains("t1"));
    ASSERT_NE(cache.find("edge"), nullptr);  // now the one opened last
    cache.keep("more", text_of(1));
    EXPECT_FALSE(cache.contains("t1")) << "the one opened longest ago went";
    EXPECT_TRUE(cache.contains("edge")) << "finding it made it recent";
    EXPECT_TRUE(cache.contains("t2") && cache.contains("more"));

    // Keeping a key again replaces its text and counts it once.
    cache.keep("more", text_of(2));
    EXPECT_EQ(cache.find("more")->size(), 2u);
    EXPECT_TRUE(cache.contains("t2"));
    cache.drop("t2");
    EXPECT_EQ(cache.find("t2"), nullptr);
    cache.clear();
    EXPECT_FALSE(cache.contains("edge"));
}

}  // namespace
}  // namespace zs
