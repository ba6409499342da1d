/*
 * Exercises the ax container and exception helpers: string-keyed containers that own and delete
 * their values, a case-insensitive variant, a pointer vector that deletes on clear, and
 * UnaryStateT bit flags under concurrent threads. Counted reports each destruction through a
 * shared counter. This lets the tests prove that each value is deleted exactly once, and only when
 * the container owns it.
 */
#include "ax/Container.h"
#include "ax/Exception.h"
#include "ax/UnaryState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Increments the caller's counter in its destructor; the destructor is virtual so deletion through
// a base pointer is still counted.
struct Counted {
    explicit Counted(int* deaths)
        : deaths(deaths)
    {
    }
    virtual ~Counted() { ++*deaths; }
    int* deaths;
};

using ICase = ax::UTFStringContainerT<Counted, ax::StringICompare>;

} // namespace

TEST(Exception, CarriesMessageAndThrowingSite)
{
    try {
        // AX_THROW must record the throwing file, function and line along with the message, and a
        // copy must keep all of them.
        AX_THROW(ax::name_error, "name not found");
    } catch (const ax::Exception& e) {
        EXPECT_STREQ(e.what(), "name not found");
        EXPECT_NE(e.file().find("ContainerTest.cpp"), std::string::npos);
        EXPECT_FALSE(e.function().empty());
        EXPECT_GT(e.line(), 0);
        ax::Exception copy(e);
        EXPECT_EQ(copy.message(), e.message());
        EXPECT_EQ(copy.line(), e.line());
    }
}

TEST(Container, GetOfAMissingKeyThrowsNameError)
{
    ax::StringContainerT<Counted> c;
    EXPECT_THROW(c.get(L"absent"), ax::name_error);
    try {
        c.get(L"absent");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "name not found");
    }
    EXPECT_EQ(c.find(L"absent"), nullptr);
}

TEST(Container, InsertUnderAPresentKeyKeepsTheOldValue)
{
    int deaths = 0;
    {
        ax::StringContainerT<Counted> c;
        auto* first = new Counted(&deaths);
        EXPECT_EQ(c.insert(L"k", first), first);
        Counted second(&deaths);
        // A second insert under a taken key returns the existing value and does not take ownership
        // of the new one, so the container never deletes the stack object.
        EXPECT_EQ(c.insert(L"k", &second), first);
        EXPECT_EQ(c.get(L"k"), first);
        EXPECT_EQ(c.size(), 1u);
    }
    EXPECT_EQ(deaths, 2); // the container's value and the stack object, each once
}

TEST(Container, RenameRulesInACaseInsensitiveContainer)
{
    int deaths = 0;
    ICase c;
    c.insert(L"Admin", new Counted(&deaths));
    c.insert(L"Operators", new Counted(&deaths));
    struct Case {
        const wchar_t* from;
        const wchar_t* to;
        const char* error;
    };
    // Each case must fail with the named error text and leave both entries in place; key
    // comparisons ignore letter case.
    const Case cases[] = {
        {L"admin", L"ADMIN", "invalid name"},     // only the letter case changes
        {L"Admin", L"operators", "invalid name"}, // taken in another case
        {L"Admin", L"", "bad name"},
        {L"Nobody", L"x", "name not found"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.error);
        try {
            c.rename(k.from, k.to);
            FAIL();
        } catch (const ax::name_error& e) {
            EXPECT_STREQ(e.what(), k.error);
        }
    }
    EXPECT_EQ(c.size(), 2u);
    Counted* admin = c.get(L"ADMIN");
    // The source lookup also ignores case, so "admin" finds the entry stored as "Admin" and moves
    // it to "Root".
    c.rename(L"admin", L"Root");
    EXPECT_EQ(c.get(L"root"), admin);
    EXPECT_EQ(c.find(L"Admin"), nullptr);
    EXPECT_EQ(deaths, 0);
}

TEST(Container, ClearAndDestructionDeleteEachValueOnce)
{
    int deaths = 0;
    {
        ax::StringContainerT<Counted> c;
        for (int i = 0; i < 5; ++i)
            c.insert(ax::String::format(L"%d", i), new Counted(&deaths));
        // clear deletes the five values at once and leaves the container usable; the value
        // inserted afterwards is deleted by the destructor.
        c.clear();
        EXPECT_EQ(deaths, 5);
        EXPECT_TRUE(c.empty());
        c.insert(L"again", new Counted(&deaths));
    }
    EXPECT_EQ(deaths, 6);
    {
        ax::ContainerVectorT<Counted> v;
        v.push_back(new Counted(&deaths));
        v.push_back(new Counted(&deaths));
        v.clear();
        EXPECT_EQ(deaths, 8);
        v.push_back(new Counted(&deaths));
    }
    EXPECT_EQ(deaths, 9);
}

TEST(UnaryState, MaskZeroIsNeverSetAndBitsAreExactUnderThreads)
{
    ax::UnaryStateT<unsigned int> state;
    state.set(0xFFFFFFFFu);
    // test takes a mask, and the empty mask reports false even when every bit is set.
    EXPECT_FALSE(state.test(0));
    state.set(0);
    // Each thread owns one bit and flips it many times; no update may be lost.
    const int threads = 8;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&state, t] {
            for (int i = 0; i < 20000; ++i) {
                // Each thread touches only its own bit, so any lost update would show as a missing
                // bit here or in the final value.
                state.setBits(1u << t);
                if (!state.test(1u << t))
                    ADD_FAILURE() << "bit lost";
                state.clearBits(1u << t);
            }
            state.setBits(1u << t);
        });
    }
    for (auto& th : pool)
        th.join();
    // Every thread ends with its bit set, so bits 0 to 7 give (1 << 8) - 1 = 0xFF.
    EXPECT_EQ(state.get(), (1u << threads) - 1);
    {
        // Direct edits through value() are made under the object's own mutex so they are
        // serialised with setBits and clearBits.
        OpenThreads::ScopedLock<OpenThreads::Mutex> lock(state.mutex());
        *state.value() &= ~1u;
    }
    // Clearing mask 1 removes only the lowest bit; mask 2 stays set.
    EXPECT_FALSE(state.test(1));
    EXPECT_TRUE(state.test(2));
}
