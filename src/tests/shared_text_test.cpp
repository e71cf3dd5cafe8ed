#include "shared_text.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "part_buffer.hpp"

namespace lumora {
namespace {

// A part as the line reader hands it out: its bytes in a buffer, a NUL after them.
SharedText part_in_buffer(std::string_view text, std::size_t buffer_bytes) {
    std::shared_ptr<char> buffer = fresh_part_buffer(buffer_bytes);
    std::memcpy(buffer.get(), text.data(), text.size());
    buffer.get()[text.size()] = '\0';
    return SharedText(std::move(buffer), text.size());
}

TEST(SharedText, CopiesShareTheTextAndAnAppendChangesOnlyItsOwnHolder) {
    for (const SharedText& original : {SharedText(std::string(1000, 'x')), part_in_buffer(std::string(1000, 'x'), 1001),
                                       part_in_buffer(std::string(1000, 'x'), kHugePageBytes)}) {
        SharedText part = original;
        const SharedText kept = part;
        EXPECT_EQ(kept.c_str(), part.c_str()) << "a copy must not copy the bytes";
        EXPECT_EQ(std::strlen(kept.c_str()), 1000u);

        part.append("y");
        EXPECT_EQ(kept.view(), std::string(1000, 'x'));
        EXPECT_EQ(part.view(), std::string(1000, 'x') + "y");
        EXPECT_EQ(part.c_str()[part.size()], '\0');

        // Alone, it grows in place.
        const char* before = part.c_str();
        part.append("");
        EXPECT_EQ(part.c_str(), before);
    }
    SharedText none;
    EXPECT_TRUE(none.empty());
    EXPECT_STREQ(none.c_str(), "");
    none.append("a");
    EXPECT_EQ(none, SharedText("a"));
}

TEST(PartBuffer, AHugeBufferStartsOnAHugePageAndHoldsWhatIsWritten) {
    const std::shared_ptr<char> buffer = fresh_part_buffer(kHugePageBytes + 1);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.get()) % kHugePageBytes, 0u);
    // All of it is writable, up to the last byte asked for.
    std::memset(buffer.get(), 'a', kHugePageBytes + 1);
    EXPECT_EQ(buffer.get()[kHugePageBytes], 'a');
}

}  // namespace
}  // namespace lumora
