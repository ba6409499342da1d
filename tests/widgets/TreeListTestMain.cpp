// Entry of the widget tests. It is weak: a test main elsewhere in this executable that
// sets up its own wx application replaces it, and the tree-list tests start a wx
// application themselves when none exists (TreeListFixture.h).

#include <gtest/gtest.h>

__attribute__((weak)) int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
