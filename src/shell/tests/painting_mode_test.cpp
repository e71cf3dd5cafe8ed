/*
 * Checks choose_painting_mode and composite_with_gl against a temporary directory standing for
 * /dev/dri: an absent directory, one without a render node and one with a render node, plus a
 * value of the variable already set, which must stay.
 */
#include "shell/painting_mode.hpp"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>

namespace lumora::shell {
namespace {

constexpr const char* kVariable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

class PaintingModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared so that a value from the test's own environment is not taken for the user's
        // choice.
        g_unsetenv(kVariable);
        // g_dir_make_tmp replaces the XXXXXX with a unique name and returns a newly allocated
        // path, copied here and then freed.
        char* made = g_dir_make_tmp("lumora-dri-XXXXXX", nullptr);
        ASSERT_NE(made, nullptr);
        dir_ = made;
        g_free(made);
    }
    void TearDown() override {
        // Removes every node name the cases may create; removing one that was never made simply
        // fails.
        for (const char* name : {"card0", "renderD128"}) g_remove((dir_ + "/" + name).c_str());
        g_rmdir(dir_.c_str());
        g_unsetenv(kVariable);
    }
    void add_node(const char* name) { ASSERT_TRUE(g_file_set_contents((dir_ + "/" + name).c_str(), "", 0, nullptr)); }

    std::string dir_;
};

TEST_F(PaintingModeTest, CpuPaintingAndNoCompositingWithoutRenderNode) {
    struct Case {
        const char* label;
        const char* node;      // created in the directory, or none
        bool missing_dir;      // the directory does not exist at all
        const char* expected;  // the variable afterwards, or none
        bool gl;               // layers composited with OpenGL
    };
    const Case cases[] = {
        {"no /dev/dri", nullptr, true, "1", false},
        {"display card but no render node", "card0", false, "1", false},
        {"render node", "renderD128", false, nullptr, true},
    };
    // The cases share one directory and run in order, so the render-node case also finds card0
    // there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Cleared before each case, since an earlier case sets the variable.
        g_unsetenv(kVariable);
        if (c.node != nullptr) add_node(c.node);
        const std::string dri_dir = c.missing_dir ? dir_ + "/absent" : dir_;
        choose_painting_mode(dri_dir);
        EXPECT_EQ(composite_with_gl(dri_dir), c.gl);
        const char* value = g_getenv(kVariable);
        if (c.expected == nullptr) {
            EXPECT_EQ(value, nullptr);
        } else {
            ASSERT_NE(value, nullptr);
            EXPECT_STREQ(value, c.expected);
        }
    }
}

TEST_F(PaintingModeTest, UserChoiceKept) {
    g_setenv(kVariable, "0", TRUE);
    // Without a render node this would otherwise set the variable to "1".
    choose_painting_mode(dir_ + "/absent");
    EXPECT_STREQ(g_getenv(kVariable), "0");
}

}  // namespace
}  // namespace lumora::shell
