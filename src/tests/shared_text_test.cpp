#include "shared_text.hpp"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(SharedText, CopiesShareTheTextAndAnAppendChangesOnlyItsOwnHolder) {
    SharedText part(std::string(1000, 'x'));
    const SharedText kept = part;
    EXPECT_EQ(kept.str().data(), part.str().data()) << "a copy must not copy the bytes";

    part.append("y");
    EXPECT_EQ(kept.size(), 1000u);
    EXPECT_EQ(part.size(), 1001u);
    EXPECT_EQ(part.view().back(), 'y');

    // Alone, it grows in place.
    const char* before = part.str().data();
    part.append("");
    EXPECT_EQ(part.str().data(), before);

    SharedText none;
    EXPECT_TRUE(none.empty());
    none.append("a");
    EXPECT_EQ(none, SharedText("a"));
}

}  // namespace
}  // namespace lumora
