// The password rules of the "User Accounts" policy and their refusal text.

#include "UserdeskFixture.h"

#include "permissionFramework/PasswordPolicy.h"

#include <gtest/gtest.h>

namespace {

TEST(PasswordPolicy, TableOfPasswordsIsAcceptedOrRefusedWithTheRequirementsText)
{
    // The text always starts with the heading line. The DoD line appears when dod is true, and the
    // length line for any minimum other than -1. So -1 means no minimum, while -2 refuses even a
    // 12-character password.
    const std::wstring both = L"Password must meet specifications.\n - DoD Specifications\n - Minimum Password Length of 8";
    const std::wstring lengthOnly = L"Password must meet specifications.\n - Minimum Password Length of 8";
    const std::wstring dodOnly = L"Password must meet specifications.\n - DoD Specifications";
    struct Case {
        const wchar_t* password;
        bool dod;
        int minimum;
        bool accepted;
        std::wstring text;
    };
    const Case cases[] = {
        { L"", false, -1, true, L"Password must meet specifications." },
        { L"abcdefg", false, 8, false, lengthOnly },
        { L"abcdefgh", false, 8, true, lengthOnly },
        { L"", true, -1, false, dodOnly },
        { L"ABcd12#!", true, 8, true, both },
        { L"ABcd12#!", true, 9, false, L"Password must meet specifications.\n - DoD Specifications\n - Minimum Password Length of 9" },
        { L"ABcd12xy", true, 8, false, both },   // no special characters
        { L"ABcd12#x", true, 8, false, both },   // one special character
        { L"ABcd:;@%", true, 8, true, both },    // colon and semicolon count as digits
        { L"ABcd89@%", true, -1, true, dodOnly },
        { L"AB cd 12 #!", true, 8, true, both }, // spaces count toward the length only
        { L"\u00c4\u00d6cd12#!", true, 8, false, both }, // letters outside A to Z are no upper case
        { L"abcdefghijkl", false, -2, false, L"Password must meet specifications.\n - Minimum Password Length of -2" },
        { L"\U0001F600\U0001F600\U0001F600\U0001F600", false, 8, true, lengthOnly }, // 8 UTF-16 units
    };
    for (const Case& c : cases) {
        // The trace names the row that failed by its password, dod flag and minimum.
        SCOPED_TRACE(testing::Message() << ax::String(c.password).toString() << " dod=" << c.dod << " min=" << c.minimum);
        // check gives the verdict. describe gives the same requirements text whether the password
        // is accepted or refused.
        ax::PasswordPolicy policy(ax::String(c.password), c.dod, c.minimum);
        EXPECT_EQ(policy.check(), c.accepted);
        EXPECT_EQ(policy.describe(), ax::String(c.text));
    }
}

TEST(PasswordPolicy, StoreAppliesTheRulesOnlyWhenEnforced)
{
    struct Case {
        bool enforce, dod;
        int minimum;
        const char* password;
        bool accepted;
    };
    const Case cases[] = {
        { false, true, 20, "", true },
        { true, false, 8, "short", false },
        { true, false, 8, "longenough", true },
        { true, true, -1, "ABcd12#!", true },
        { true, true, -1, "abcdefgh", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.password << " enforce=" << c.enforce);
        fixture::Runtime runtime;
        ax::UserManager store;
        udfixture::prepare(runtime, store, { c.enforce, c.dod, c.minimum });
        // A value that only a refusal overwrites: acceptance must leave the message alone, and a
        // refusal must fill it with PasswordPolicy's own text for the same settings.
        ax::String message(L"untouched");
        EXPECT_EQ(store.checkPasswordPolicy(ax::String(c.password), message), c.accepted);
        if (c.accepted)
            EXPECT_EQ(message, ax::String(L"untouched"));
        else
            EXPECT_EQ(message, ax::PasswordPolicy(ax::String(c.password), c.dod, c.minimum).describe());
    }
}

} // namespace
