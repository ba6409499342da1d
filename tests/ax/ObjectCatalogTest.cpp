/*
 * Tests ObjectCatalog, a name-keyed store of ObjectInterface objects. Additions, changes and
 * removals are queued as pending work and reported to a single listener only when commit runs.
 * Keys ignore letter case, and an owning catalog deletes the objects it drops, after any removal
 * report. Node counts live instances in g_alive to show when objects are deleted; Recorder turns
 * reports into text and can throw once; Catalog counts onCleared calls.
 */
#include "ax/ObjectCatalog.h"

#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

namespace {

// Live Node count; it is atomic because the threaded test creates and deletes nodes on several
// threads.
std::atomic<int> g_alive { 0 };

class Node : public ax::ObjectInterface {
public:
    explicit Node(const ax::String& name)
        : m_name(name)
    {
        ++g_alive;
    }
    ~Node() override { --g_alive; }
    const ax::String& getName() const override { return m_name; }
    void setName(const ax::String& name) { m_name = name; }

private:
    ax::String m_name;
};

// Joins the map's keys with commas in map order, giving text such as "a,b".
std::string keysOf(const ax::ObjectMap& map)
{
    std::string out;
    for (const auto& e : map)
        out += (out.empty() ? "" : ",") + e.first.toString();
    return out;
}

// Records every report as "kind:key,key" lines; can be told to throw once.
class Recorder : public ax::ObjectCatalogListener {
public:
    void added(const ax::ObjectMap& m) override { note("added", m); }
    // Stores the live count at the moment of the report, so a test can show the removed object was
    // not yet deleted.
    void removed(const ax::ObjectMap& m) override
    {
        aliveWhenRemoved = g_alive.load();
        note("removed", m);
    }
    void changed(const ax::ObjectMap& m) override { note("changed", m); }

    std::string take()
    {
        std::string out;
        out.swap(log);
        return out;
    }

    std::string log;
    std::string throwOn;
    int aliveWhenRemoved = -1;

private:
    // Appends "kind:keys;". If throwOn names this kind, it clears throwOn and throws, so only the
    // first such report fails.
    void note(const std::string& kind, const ax::ObjectMap& m)
    {
        log += kind + ":" + keysOf(m) + ";";
        if (kind == throwOn) {
            throwOn.clear();
            throw std::runtime_error("listener failed");
        }
    }
};

class Catalog : public ax::ObjectCatalog {
public:
    explicit Catalog(bool owns)
        : ax::ObjectCatalog(owns)
    {
    }
    // Counts onCleared calls; clear() runs this hook and sends no listener report.
    int cleared = 0;

protected:
    void onCleared() override { ++cleared; }
};

TEST(ObjectCatalog, PendingWorkBecomesVisibleToTheListenerOnlyAtCommit)
{
    Catalog cat(true);
    Recorder rec;
    cat.addListener(&rec);
    Node* a = new Node(L"alpha");
    // addObject returns 1 when it queues the addition and 0 when the key is already taken, here by
    // the same object.
    EXPECT_EQ(cat.addObject(a), 1);
    EXPECT_EQ(cat.addObject(a), 0);
    // An update to an object whose addition is still pending returns 0, since the addition report
    // covers it.
    EXPECT_EQ(cat.updateObject(a), 0); // nothing to report yet
    EXPECT_TRUE(cat.hasPendingChanges());
    // Pending additions are visible to lookups at once, and the key ignores case.
    EXPECT_EQ(cat.getObject(L"ALPHA"), a);
    EXPECT_EQ(rec.take(), "");
    cat.commit();
    EXPECT_EQ(rec.take(), "added:alpha;");
    // A commit with nothing pending reports nothing.
    cat.commit();
    EXPECT_EQ(rec.take(), "");

    EXPECT_EQ(cat.updateObject(a), 1);
    // Repeated updates are merged into a single change report.
    EXPECT_EQ(cat.updateObject(a), 1);
    cat.commit();
    EXPECT_EQ(rec.take(), "changed:alpha;");
    EXPECT_FALSE(cat.hasPendingChanges());
}

TEST(ObjectCatalog, CancelledWorkIsNeverReported)
{
    Catalog cat(true);
    Recorder rec;
    cat.addListener(&rec);

    // Added then withdrawn before the commit: the caller keeps the object.
    Node kept(L"kept");
    EXPECT_EQ(cat.addObject(&kept), 1);
    // removeObject returns 2 when it withdraws a pending addition. The catalog forgets the object
    // without deleting it, which matters here because it lives on the stack.
    EXPECT_EQ(cat.removeObject(&kept), 2);

    Node* b = new Node(L"beta");
    cat.addObject(b);
    cat.commit();
    EXPECT_EQ(rec.take(), "added:beta;");
    // Removed then added again before the commit: the removal is cancelled.
    EXPECT_EQ(cat.updateObject(b), 1);
    // After the update queued a change (1), removal replaces it (1), an update on an object on its
    // way out returns 0, and adding again cancels the removal (2). Nothing is left to report, so
    // the earlier change is dropped too.
    EXPECT_EQ(cat.removeObject(b), 1);
    EXPECT_EQ(cat.updateObject(b), 0);
    EXPECT_EQ(cat.addObject(b), 2);
    cat.commit();
    EXPECT_EQ(rec.take(), "");
    EXPECT_EQ(cat.getObject(L"beta"), b);
}

TEST(ObjectCatalog, KeysIgnoreLetterCaseAndRefuseASecondObject)
{
    Catalog cat(false);
    Node a(L"Clip"), twin(L"CLIP"), other(L"other");
    EXPECT_EQ(cat.addObject(&a), 1);
    // A different object under the same key in another case is refused, whether the first holder
    // is pending or committed.
    EXPECT_EQ(cat.addObject(&twin), 0);
    cat.commit();
    EXPECT_EQ(cat.addObject(&twin), 0);
    // Remove and update act only on the object stored under the key, not on another object with
    // the same name.
    EXPECT_EQ(cat.removeObject(&twin), 0);
    EXPECT_EQ(cat.updateObject(&twin), 0);
    EXPECT_EQ(cat.removeObject(&other), 0);
    EXPECT_TRUE(cat.contains(L"clip"));
    // contains with an object looks it up by name, so twin counts even though it was never stored.
    EXPECT_TRUE(cat.contains(&twin));
    EXPECT_EQ(cat.getObject(L"cLiP"), &a);
}

TEST(ObjectCatalog, RemovalIsReportedWhileTheObjectLivesThenDeleted)
{
    int before = g_alive;
    Catalog cat(true);
    Recorder rec;
    cat.addListener(&rec);
    Node* a = new Node(L"a");
    cat.addObject(a);
    cat.addObject(new Node(L"b"));
    cat.commit();
    rec.take();
    EXPECT_EQ(cat.removeObject(a), 1);
    cat.commit();
    EXPECT_EQ(rec.take(), "removed:a;");
    // During the report both nodes are still alive; the removed one is deleted only after the
    // listener returns.
    EXPECT_EQ(rec.aliveWhenRemoved, before + 2);
    EXPECT_EQ(g_alive, before + 1);
    EXPECT_EQ(cat.getObject(L"a"), nullptr);
}

TEST(ObjectCatalog, RemoveAllQueuesCommittedAndDropsPending)
{
    int before = g_alive;
    Catalog cat(true);
    Recorder rec;
    cat.addListener(&rec);
    Node* a = new Node(L"a");
    cat.addObject(a);
    cat.addObject(new Node(L"b"));
    cat.commit();
    rec.take();
    cat.updateObject(a);
    cat.addObject(new Node(L"c"));
    // The committed a and b are queued for removal, replacing a's pending change, while the
    // pending c is deleted at once.
    cat.removeAllObjects();
    EXPECT_EQ(g_alive, before + 2); // the pending "c" is gone
    cat.commit();
    // Both removals arrive in a single report, and both objects are deleted after it.
    EXPECT_EQ(rec.take(), "removed:a,b;");
    EXPECT_EQ(g_alive, before);
}

TEST(ObjectCatalog, ClearDeletesOnlyWhenOwningAndTellsOnlyTheHook)
{
    int before = g_alive;
    {
        Node a(L"a"), b(L"b");
        Catalog cat(false);
        Recorder rec;
        cat.addListener(&rec);
        cat.addObject(&a);
        cat.commit();
        cat.addObject(&b);
        rec.take();
        // clear drops committed and pending objects without any report and calls only onCleared.
        // This catalog does not own them, so a and b stay alive.
        cat.clear();
        EXPECT_EQ(g_alive, before + 2);
        EXPECT_EQ(cat.cleared, 1);
        EXPECT_EQ(rec.take(), "");
        std::vector<ax::ObjectInterface*> all;
        cat.getObjects(all, true);
        EXPECT_TRUE(all.empty());
    }
    Catalog owning(true);
    owning.addObject(new Node(L"x"));
    owning.commit();
    owning.addObject(new Node(L"y"));
    // An owning catalog deletes both the committed x and the pending y on clear.
    owning.clear();
    EXPECT_EQ(g_alive, before);
}

TEST(ObjectCatalog, RenameMovesTheObjectAndReportsAChange)
{
    Catalog cat(true);
    Recorder rec;
    cat.addListener(&rec);
    Node* n = new Node(L"old");
    cat.addObject(n);
    cat.commit();
    rec.take();
    // The object's name is changed first, then renameObject gets the old key so the entry can
    // move. It returns 2 when moved, and the move is visible before commit.
    n->setName(L"new");
    EXPECT_EQ(cat.renameObject(n, L"old"), 2);
    EXPECT_EQ(cat.getObject(L"old"), nullptr);
    EXPECT_EQ(cat.getObject(L"NEW"), n);
    cat.commit();
    EXPECT_EQ(rec.take(), "changed:new;");

    // A name another object holds is refused and nothing moves.
    Node* other = new Node(L"other");
    cat.addObject(other);
    cat.commit();
    rec.take();
    other->setName(L"new");
    // Refused with 0 because a committed object already holds "new"; the name is then restored so
    // the entry matches its key again.
    EXPECT_EQ(cat.renameObject(other, L"other"), 0);
    other->setName(L"other");
    EXPECT_EQ(cat.getObject(L"other"), other);

    // Nor may it take the name of a pending addition.
    Node* pending = new Node(L"pending");
    cat.addObject(pending);
    other->setName(L"Pending");
    // "Pending" matches the pending addition's key when case is ignored, so this rename is refused
    // too.
    EXPECT_EQ(cat.renameObject(other, L"other"), 0);
    other->setName(L"other");
    cat.commit();
    EXPECT_EQ(rec.take(), "added:pending;");

    // A renamed pending addition is only added, under the new name.
    Node* fresh = new Node(L"fresh");
    cat.addObject(fresh);
    fresh->setName(L"fresher");
    // The pending addition moves to the new key and is reported once, as added under it, with no
    // change report.
    EXPECT_EQ(cat.renameObject(fresh, L"fresh"), 2);
    cat.commit();
    EXPECT_EQ(rec.take(), "added:fresher;");
}

TEST(ObjectCatalog, RenamedObjectOnItsWayOutIsOnlyRemoved)
{
    int before = g_alive;
    Catalog cat(true);
    Recorder rec;
    cat.addListener(&rec);
    Node* n = new Node(L"a");
    cat.addObject(n);
    cat.commit();
    rec.take();
    cat.removeObject(n);
    n->setName(L"b");
    // Renaming an object with a pending removal moves the removal to the new key, so it is
    // reported as removed under "b" and then deleted.
    EXPECT_EQ(cat.renameObject(n, L"a"), 2);
    cat.commit();
    EXPECT_EQ(rec.take(), "removed:b;");
    EXPECT_EQ(g_alive, before);
}

TEST(ObjectCatalog, FailingListenerLeavesTheRestPendingAndNothingDangling)
{
    int before = g_alive;
    Catalog cat(true);
    Recorder rec;
    cat.addListener(&rec);
    Node* a = new Node(L"a");
    cat.addObject(a);
    cat.commit();
    cat.removeObject(a);
    cat.addObject(new Node(L"b"));
    rec.take();
    rec.throwOn = "removed";
    // The listener throws on the first report. The exception does not leave commit, and both the
    // failed removal and the addition of b stay pending.
    cat.commit(); // ends at the first report
    // a is not deleted, because its removal report did not complete.
    EXPECT_EQ(g_alive, before + 2);
    EXPECT_TRUE(cat.hasPendingChanges());
    cat.commit();
    // The second commit repeats the removal report, then reports b, and only then deletes a.
    EXPECT_EQ(rec.take(), "removed:a;removed:a;added:b;");
    EXPECT_EQ(g_alive, before + 1);
}

TEST(ObjectCatalog, ListenerMayReadTheCatalogueDuringItsReport)
{
    Catalog cat(true);
    struct Reader : ax::ObjectCatalogListener {
        ax::ObjectCatalog* cat = nullptr;
        size_t seen = 0;
        void added(const ax::ObjectMap&) override
        {
            std::vector<ax::ObjectInterface*> all;
            // Reading the catalog from inside a report must work, and the committed set already
            // includes the new object.
            cat->getObjects(all, true);
            seen = all.size();
        }
        void removed(const ax::ObjectMap&) override {}
        void changed(const ax::ObjectMap&) override {}
    } reader;
    reader.cat = &cat;
    cat.addListener(&reader);
    cat.addObject(new Node(L"a"));
    cat.commit();
    EXPECT_EQ(reader.seen, 1u);
}

TEST(ObjectCatalog, StorageAndListenerSlots)
{
    Catalog cat(true);
    // With no storage set, both load and save return false.
    EXPECT_FALSE(cat.load(true));
    EXPECT_FALSE(cat.save());
    struct Storage : ax::ObjectCatalogStorageInterface {
        bool load(ax::ObjectCatalog& c) override
        {
            c.addObject(new Node(L"loaded"));
            return true;
        }
        bool save(ax::ObjectCatalog&) override { return false; }
    } storage;
    cat.setStorage(&storage);
    cat.addObject(new Node(L"dropped"));
    cat.commit();
    // With true, objects committed before the load are gone afterwards, and the loaded object is
    // present.
    EXPECT_TRUE(cat.load(true));
    EXPECT_EQ(cat.getObject(L"dropped"), nullptr);
    EXPECT_NE(cat.getObject(L"loaded"), nullptr);
    EXPECT_FALSE(cat.save());

    Recorder first, second;
    cat.addListener(&first);
    cat.addListener(&second); // ignored while the first is set
    cat.commit();
    EXPECT_EQ(first.take(), "added:loaded;");
    EXPECT_EQ(second.take(), "");
    cat.removeListener(&second); // not the listener: no effect
    cat.removeListener(&first);
    cat.addListener(&second);
    // The change now goes to second, the listener in the slot.
    cat.updateObject(cat.getObject(L"loaded"));
    cat.commit();
    EXPECT_EQ(second.take(), "changed:loaded;");
}

// Workers add, change and remove their own objects while this thread commits; every
// object must be reported added at most once, removed only after being added, and the
// committed set at the end must be exactly the survivors.
TEST(ObjectCatalog, WorkersChangeItWhileTheOwnerCommits)
{
    constexpr int kThreads = 4;
    constexpr int kObjects = 300;
    int before = g_alive;
    {
        Catalog cat(true);
        struct Counter : ax::ObjectCatalogListener {
            std::map<std::string, int> addedKeys, removedKeys;
            int changes = 0;
            void added(const ax::ObjectMap& m) override
            {
                for (const auto& e : m)
                    ++addedKeys[e.first.toString()];
            }
            void removed(const ax::ObjectMap& m) override
            {
                for (const auto& e : m) {
                    // Each removed key must already have been reported added exactly once.
                    EXPECT_EQ(addedKeys[e.first.toString()], 1) << e.first.toString();
                    ++removedKeys[e.first.toString()];
                }
            }
            void changed(const ax::ObjectMap& m) override { changes += static_cast<int>(m.size()); }
        } counter;
        cat.addListener(&counter);

        std::atomic<int> running { kThreads };
        std::vector<std::thread> workers;
        for (int t = 0; t < kThreads; ++t) {
            // Each worker adds 300 named nodes, updating an earlier node of its own after each
            // add, and then removes the even-indexed ones.
            workers.emplace_back([&cat, &running, t] {
                std::vector<Node*> mine;
                for (int j = 0; j < kObjects; ++j) {
                    Node* n = new Node(ax::String::format(L"t%d-%d", t, j));
                    EXPECT_EQ(cat.addObject(n), 1);
                    mine.push_back(n);
                    // j / 2 never exceeds j, so the update targets a node of this worker that may
                    // still be pending or already committed.
                    cat.updateObject(mine[j / 2]);
                }
                for (int j = 0; j < kObjects; j += 2) {
                    int r = cat.removeObject(mine[j]);
                    EXPECT_TRUE(r == 1 || r == 2);
                    // 2 means the removal withdrew an addition not yet committed, so the catalog
                    // never owned the node and the worker must delete it. 1 leaves deletion to the
                    // catalog after its report.
                    if (r == 2)
                        delete mine[j]; // withdrawn before any commit: still ours
                }
                --running;
            });
        }
        // The owner commits while the workers run, so reports interleave with pending work from
        // every thread.
        while (running > 0)
            cat.commit();
        for (auto& w : workers)
            w.join();
        // One last commit after join flushes whatever the workers queued after the loop's final
        // commit.
        cat.commit();

        std::vector<ax::ObjectInterface*> all;
        cat.getObjects(all, true);
        // Half of the 4 × 300 nodes survive, giving 600, and all of them are odd-indexed.
        EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kObjects / 2));
        for (auto* o : all) {
            std::string key = o->getName().toString();
            int j = std::stoi(key.substr(key.find('-') + 1));
            EXPECT_EQ(j % 2, 1) << key;
            EXPECT_EQ(counter.addedKeys[key], 1) << key;
        }
        for (const auto& r : counter.removedKeys)
            EXPECT_EQ(r.second, 1) << r.first;
        EXPECT_EQ(g_alive, before + kThreads * kObjects / 2);
    }
    // Destroying the owning catalog deletes the 600 survivors.
    EXPECT_EQ(g_alive, before);
}

} // namespace
