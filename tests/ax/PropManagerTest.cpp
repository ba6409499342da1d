/*
 * Tests the property manager against a fake accessor and listeners that log their calls. The
 * fixture registers accessors under the names colour and empty and adds a descriptor for each, in
 * that order. It also sets the manager's context to 42, so tests can check that the context
 * reaches the accessor and that notifyAll walks descriptors in table order. Both listeners share
 * one log, so the order of their before and after calls shows as the order of its strings. Hooks
 * on a listener let a test inspect or change state in the middle of a write.
 */
#include "ax/PropManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A property kept in a vector of texts, recording the context of each call.
class VectorAccessor : public ax::PropAccessor {
public:
    // The vector is moved into the member, and count() reports its size, so an empty vector gives
    // a property with no entries.
    explicit VectorAccessor(std::vector<ax::String> values)
        : values(std::move(values))
    {
    }

    void get(ax::String& result, ax::PropContext context, int index) override
    {
        lastContext = context;
        // at() throws std::out_of_range on a bad index, so a wrong index fails the test instead of
        // reading past the end.
        result = values.at(static_cast<std::size_t>(index));
    }
    void set(ax::PropContext context, const ax::String& text, int index) override
    {
        lastContext = context;
        // Counting writes lets the notifyAll tests prove that each value was written back exactly
        // once, giving two for colour.
        ++sets;
        values.at(static_cast<std::size_t>(index)) = text;
    }
    int count() override { return static_cast<int>(values.size()); }

    std::vector<ax::String> values;
    // -1 means no call has happened yet, since the fixture always passes 42.
    ax::PropContext lastContext = -1;
    int sets = 0;
};

// Writes every call into a shared log as "<tag> before|after name=text@index".
class LogListener : public ax::PropListener {
public:
    LogListener(std::string tag, std::vector<std::string>& log)
        : tag(std::move(tag))
        , log(log)
    {
    }

    // text and index are non-const references, so onBefore can change what later listeners see and
    // what the manager finally writes.
    void beforeChange(ax::PropManagerInterface&, const ax::String& name, ax::String& text,
                      int& index) override
    {
        log.push_back(tag + " before " + entry(name, text, index));
        // The hook runs after the log entry, so the log shows what this listener received, not
        // what it left behind.
        if (onBefore)
            onBefore(text, index);
    }
    void afterChange(ax::PropManagerInterface&, const ax::String& name, const ax::String& text,
                     int index) override
    {
        log.push_back(tag + " after " + entry(name, text, index));
        if (onAfter)
            onAfter();
    }

    static std::string entry(const ax::String& name, const ax::String& text, int index)
    {
        // An empty text leaves nothing between '=' and '@'; for example, colour with empty text at
        // index 1 gives colour=@1.
        return name.toString() + "=" + (text.empty() ? std::string() : text.toString()) + "@" +
               std::to_string(index);
    }

    std::string tag;
    // A reference, so log must outlive the listener; the fixture declares it before first and
    // second.
    std::vector<std::string>& log;
    std::function<void(ax::String&, int&)> onBefore;
    std::function<void()> onAfter;
};

class PropManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Accessors are registered by pointer, and the fixture owns the objects they point to.
        manager.getTable().accessors[L"colour"] = &colour;
        manager.getTable().accessors[L"empty"] = &empty;
        ax::PropDescriptor d;
        d.setName(L"colour");
        // push_back copies the descriptor, so renaming d afterwards leaves the colour entry
        // unchanged.
        manager.getTable().descriptors.push_back(d);
        d.setName(L"empty");
        manager.getTable().descriptors.push_back(d);
        // getContext returns a reference, and this value is what each accessor call must receive.
        manager.getContext() = 42;
    }

    ax::PropManager manager;
    VectorAccessor colour{{L"red", L"green"}};
    VectorAccessor empty{{}};
    std::vector<std::string> log;
    LogListener first{"1", log};
    LogListener second{"2", log};
};

TEST_F(PropManagerTest, SetStringTellsEveryListenerBeforeAndAfterTheWrite)
{
    manager.addListener(&first);
    manager.addListener(&second);
    // Runs during second's before call, after first was told, and proves nothing has been written
    // yet.
    second.onBefore = [&](ax::String&, int&) { EXPECT_EQ(colour.values[1], L"green"); };
    first.onAfter = [&] { EXPECT_EQ(colour.values[1], L"blue"); };

    manager.setString(L"colour", L"blue", 1);

    // All before calls come before the write and all after calls follow it, each round in the
    // order the listeners were added.
    EXPECT_EQ(log, (std::vector<std::string>{"1 before colour=blue@1", "2 before colour=blue@1",
                                             "1 after colour=blue@1", "2 after colour=blue@1"}));
    EXPECT_EQ(colour.values[1], L"blue");
    EXPECT_EQ(colour.lastContext, 42);
    EXPECT_EQ(manager.getString(L"colour", 1), L"blue");
}

TEST_F(PropManagerTest, SilentWritesWithoutTellingListeners)
{
    manager.addListener(&first);
    manager.setSilent(true);
    manager.setString(L"colour", L"blue", 0);
    EXPECT_EQ(colour.values[0], L"blue");
    // Silence suppresses both before and after calls, but not the write.
    EXPECT_TRUE(log.empty());

    manager.setSilent(false);
    manager.setString(L"colour", L"grey", 0);
    // One before entry and one after entry from first.
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(PropManagerTest, ABeforeListenerMayChangeTheTextAndIndexThatAreWritten)
{
    // first rewrites the request, so second is told cyan@0, the write lands at index 0, and index
    // 1 keeps green.
    first.onBefore = [](ax::String& text, int& index) {
        text = L"cyan";
        index = 0;
    };
    manager.addListener(&first);
    manager.addListener(&second);
    manager.setString(L"colour", L"blue", 1);

    EXPECT_EQ(colour.values, (std::vector<ax::String>{L"cyan", L"green"}));
    EXPECT_EQ(log, (std::vector<std::string>{"1 before colour=blue@1", "2 before colour=cyan@0",
                                             "1 after colour=cyan@0", "2 after colour=cyan@0"}));
}

TEST_F(PropManagerTest, IntegersTravelAsDecimalText)
{
    // setInt writes decimal text, so -5 is stored as the two characters of "-5".
    manager.setInt(L"colour", -5, 0);
    EXPECT_EQ(colour.values[0], L"-5");
    EXPECT_EQ(manager.getInt(L"colour", 0, 10), -5);

    colour.values[1] = L"ff";
    // In radix 16, ff reads as 15*16+15 = 255; an empty text reads as 0, and radix 1 is rejected
    // with std::invalid_argument.
    EXPECT_EQ(manager.getInt(L"colour", 1, 16), 255);
    colour.values[1] = L"";
    EXPECT_EQ(manager.getInt(L"colour", 1, 10), 0);
    EXPECT_THROW(manager.getInt(L"colour", 0, 1), std::invalid_argument);
}

TEST_F(PropManagerTest, NotifyAllResendsEveryCurrentValueOnce)
{
    manager.addListener(&first);
    // Each entry is read and written back through the normal path, so every index gets a before
    // and an after while the values stay the same; empty has no entries and adds nothing.
    manager.notifyAll();
    EXPECT_EQ(log, (std::vector<std::string>{"1 before colour=red@0", "1 after colour=red@0",
                                             "1 before colour=green@1",
                                             "1 after colour=green@1"}));
    EXPECT_EQ(colour.sets, 2);
    EXPECT_EQ(colour.values, (std::vector<ax::String>{L"red", L"green"}));
}

TEST_F(PropManagerTest, NotifyAllPassesOverDescriptorsWithoutAccessor)
{
    ax::PropDescriptor d;
    d.setName(L"nowhere");
    // Inserted at the front, the descriptor with no accessor is visited first, and colour still
    // gets its two writes afterwards.
    manager.getTable().descriptors.insert(manager.getTable().descriptors.begin(), d);
    manager.notifyAll();
    EXPECT_EQ(colour.sets, 2);
}

TEST_F(PropManagerTest, RemoveListenerTakesOnlyTheFirstEntry)
{
    manager.addListener(&first);
    manager.addListener(&second);
    manager.addListener(&first);
    // first was added twice, and these two removals take both copies, leaving only second.
    manager.removeListener(&first);
    manager.removeListener(&first);
    manager.removeListener(&first); // absent: nothing happens
    manager.setString(L"colour", L"x", 0);
    EXPECT_EQ(log, (std::vector<std::string>{"2 before colour=x@0", "2 after colour=x@0"}));
}

TEST_F(PropManagerTest, UnknownNamesReadEmptyAndIgnoreWrites)
{
    manager.addListener(&first);
    // Unknown names write nothing and notify nobody, for text and integers alike.
    manager.setString(L"size", L"12", 0);
    manager.setInt(L"size", 12, 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(manager.getString(L"size", 0), L"");
    EXPECT_EQ(manager.getCount(L"size"), 0);
    EXPECT_EQ(manager.getInt(L"size", 0, 10), 0);
    // Names are compared by case.
    EXPECT_EQ(manager.getCount(L"Colour"), 0);
    EXPECT_EQ(manager.getCount(L"colour"), 2);
}

TEST_F(PropManagerTest, AListenerMayRemoveListenersWhileItIsTold)
{
    LogListener third{"3", log};
    // The first removes itself and the second: the second is not told any more, the
    // third still is.
    first.onBefore = [&](ax::String&, int&) {
        // Removing during the before round means first gets no after call, second is skipped, and
        // third is still told.
        manager.removeListener(&first);
        manager.removeListener(&second);
    };
    manager.addListener(&first);
    manager.addListener(&second);
    manager.addListener(&third);
    manager.setString(L"colour", L"x", 0);
    EXPECT_EQ(log, (std::vector<std::string>{"1 before colour=x@0", "3 before colour=x@0",
                                             "3 after colour=x@0"}));
}

} // namespace
