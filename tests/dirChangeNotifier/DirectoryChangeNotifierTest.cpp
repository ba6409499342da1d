#include "dirChangeNotifier/DirectoryChangeNotifier.h"

#include "support/TempDir.h"

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

constexpr int kQuietMs = 300;
const std::string kProbe = ".probe";

struct Report {
    std::string folder;
    std::vector<std::string> changes; // "action name"
};

// Collects reports from the monitor thread; the test waits for them with a bound. Changes
// of the probe file that tells a test its watch is in effect are counted apart and left
// out of the reports.
class Collector : public ax::DirectoryNotifierListener {
public:
    void onDirectoryChanged(const ax::String& path, ax::DirectoryChangeQueue& changes, void*) override
    {
        add(path, changes);
    }

    static void callback(const ax::String& path, ax::DirectoryChangeQueue& changes, void* user)
    {
        auto* self = static_cast<Collector*>(user);
        self->add(path, changes);
        if (self->throwOnce) {
            self->throwOnce = false;
            throw std::runtime_error("receiver failed");
        }
    }

    // Waits until at least n reports arrived (at most 10 s); false when they did not.
    bool waitFor(size_t n)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return m_reports.size() >= n; });
    }

    // Waits at most ms for the probe to have been seen more than n times.
    bool waitForProbe(size_t n, int ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_probes > n; });
    }

    size_t probes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_probes;
    }

    Report at(size_t i)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reports.at(i);
    }

    size_t count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reports.size();
    }

    ax::DirectoryMonitorSettings settings(bool asListener = false, int quietMs = kQuietMs)
    {
        ax::DirectoryMonitorSettings s;
        s.quietTime = quietMs;
        if (asListener) {
            s.listener = this;
        } else {
            s.callback = &Collector::callback;
            s.userData = this;
        }
        return s;
    }

    std::atomic<bool> throwOnce { false };

private:
    void add(const ax::String& path, const ax::DirectoryChangeQueue& changes)
    {
        Report r { fs::path(path.toString()).filename().string(), {} };
        bool probe = false;
        for (const auto& c : changes) {
            if (c.fileName.toString() == kProbe)
                probe = true;
            else
                r.changes.push_back(std::to_string(c.action) + " " + c.fileName.toString());
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_probes += probe;
        if (!r.changes.empty())
            m_reports.push_back(r);
        m_cv.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Report> m_reports;
    size_t m_probes = 0;
};

void touch(const fs::path& p, const std::string& content = "x")
{
    std::ofstream(p, std::ios::binary) << content;
}

ax::String wide(const fs::path& p)
{
    return ax::String(p.string());
}

// Watches the folder and returns once a probe file in it has been reported, so that the
// watch is known to be in effect. The request is carried out within a turn of the monitor;
// a probe written before that is not seen, so it is written again until one is.
void watchAndSettle(ax::DirectoryChangeNotifier& n, Collector& c, const fs::path& folder,
                    const ax::DirectoryMonitorSettings& s)
{
    size_t before = c.probes();
    n.monitorDirectory(wide(folder), s);
    for (int attempt = 0; attempt < 20; ++attempt) {
        touch(folder / kProbe, std::to_string(attempt));
        if (c.waitForProbe(before, s.quietTime + 700))
            return;
    }
    FAIL() << "the watch of " << folder << " never took effect";
}

TEST(DirectoryChangeNotifier, BurstIsReportedAsOneBatchOnceTheFolderIsQuiet)
{
    TempDir dir;
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    ax::DirectoryChangeNotifier n;
    Collector c;
    ASSERT_TRUE(n.start());
    // A long quiet time, so that the burst stays one batch even on a busy machine.
    watchAndSettle(n, c, dir / "a", c.settings(false, 1000));
    watchAndSettle(n, c, dir / "b", c.settings(false, 1000));
    size_t base = c.count();

    for (int i = 0; i < 10; ++i)
        touch(dir / "a" / ("f" + std::to_string(i) + ".txt"));
    fs::rename(dir / "a/f0.txt", dir / "a/g0.txt");
    fs::remove(dir / "a/f1.txt");
    fs::rename(dir / "a/f2.txt", dir / "b/f2.txt");
    // Neither a new sub-folder (folder names are not in the default filter) nor what
    // happens inside it is reported.
    fs::create_directories(dir / "a/sub");
    touch(dir / "a/sub/inner.txt");

    ASSERT_TRUE(c.waitFor(base + 2));
    Report ra = c.at(base), rb = c.at(base + 1);
    if (ra.folder != "a")
        std::swap(ra, rb);
    std::vector<std::string> expected;
    for (int i = 0; i < 10; ++i) {
        expected.push_back("1 f" + std::to_string(i) + ".txt");
        expected.push_back("3 f" + std::to_string(i) + ".txt");
    }
    expected.insert(expected.end(), { "4 f0.txt", "5 g0.txt", "2 f1.txt", "2 f2.txt" });
    EXPECT_EQ(ra.folder, "a");
    EXPECT_EQ(ra.changes, expected);
    EXPECT_EQ(rb.folder, "b");
    EXPECT_EQ(rb.changes, std::vector<std::string> { "1 f2.txt" });

    // The queue was emptied: the next batch holds only what came after.
    touch(dir / "a/later.txt");
    ASSERT_TRUE(c.waitFor(base + 3));
    EXPECT_EQ(c.at(base + 2).changes, (std::vector<std::string> { "1 later.txt", "3 later.txt" }));
    EXPECT_TRUE(n.stop(true));
    EXPECT_FALSE(n.isRunning());
}

TEST(DirectoryChangeNotifier, SurvivesTheWatchedFolderBeingDeleted)
{
    TempDir dir;
    fs::create_directories(dir / "gone");
    fs::create_directories(dir / "stays");
    ax::DirectoryChangeNotifier n;
    Collector c;
    ASSERT_TRUE(n.start());
    watchAndSettle(n, c, dir / "gone", c.settings());
    watchAndSettle(n, c, dir / "stays", c.settings());
    touch(dir / "gone/file.txt");
    size_t base = c.count();
    fs::remove_all(dir / "gone");

    ASSERT_TRUE(c.waitFor(base + 1));
    Report r = c.at(base);
    EXPECT_EQ(r.folder, "gone");
    ASSERT_FALSE(r.changes.empty());
    EXPECT_EQ(r.changes.back(), "2 file.txt");

    // The monitor goes on serving the other folder ...
    touch(dir / "stays/next.txt");
    ASSERT_TRUE(c.waitFor(base + 2));
    EXPECT_EQ(c.at(base + 1).folder, "stays");
    // ... and watches the folder again once it is back and asked for.
    fs::create_directories(dir / "gone");
    watchAndSettle(n, c, dir / "gone", c.settings());
    EXPECT_TRUE(n.stop(true));
}

TEST(DirectoryChangeNotifier, MissingFolderIsNotWatchedAndHarmsNothing)
{
    TempDir dir;
    fs::create_directories(dir / "real");
    ax::DirectoryChangeNotifier n;
    Collector c;
    n.monitorDirectory(wide(dir / "missing"), c.settings());
    n.updateDirectory(wide(dir / "unknown"), c.settings());
    n.removeDirectory(wide(dir / "unknown"));
    ASSERT_TRUE(n.start());
    watchAndSettle(n, c, dir / "real", c.settings());
    for (size_t i = 0; i < c.count(); ++i)
        EXPECT_EQ(c.at(i).folder, "real");
}

TEST(DirectoryChangeNotifier, StoppedFolderIsNoLongerReported)
{
    TempDir dir;
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    ax::DirectoryChangeNotifier n;
    Collector c;
    ASSERT_TRUE(n.start());
    watchAndSettle(n, c, dir / "a", c.settings());
    watchAndSettle(n, c, dir / "b", c.settings());
    n.removeDirectory(wide(dir / "a"));
    // Requests are carried out in order: once a later watch is in effect, so is the stop.
    fs::create_directories(dir / "c");
    watchAndSettle(n, c, dir / "c", c.settings());
    size_t base = c.count();

    // "a" changes first; had it still been watched, its quiet time would have run out no
    // later than that of "b", so its report would come first.
    touch(dir / "a/ignored.txt");
    touch(dir / "b/seen.txt");
    ASSERT_TRUE(c.waitFor(base + 1));
    EXPECT_EQ(c.at(base).folder, "b");
    EXPECT_EQ(c.count(), base + 1);
}

TEST(DirectoryChangeNotifier, FailingReceiverStillEmptiesTheQueueAndSettingsCanChange)
{
    TempDir dir;
    fs::create_directories(dir / "a");
    ax::DirectoryChangeNotifier n;
    Collector c;
    ASSERT_TRUE(n.start());
    watchAndSettle(n, c, dir / "a", c.settings());
    size_t base = c.count();
    c.throwOnce = true;
    touch(dir / "a/one.txt");
    ASSERT_TRUE(c.waitFor(base + 1));

    // From now on the folder reports to the listener, without the callback.
    Collector listener;
    n.updateDirectory(wide(dir / "a"), listener.settings(true));
    for (int attempt = 0; attempt < 20 && listener.probes() == 0; ++attempt) {
        touch(dir / "a" / kProbe, std::to_string(attempt));
        listener.waitForProbe(0, 1000);
    }
    ASSERT_GE(listener.probes(), 1u);
    touch(dir / "a/two.txt");
    ASSERT_TRUE(listener.waitFor(1));
    EXPECT_EQ(listener.at(0).changes, (std::vector<std::string> { "1 two.txt", "3 two.txt" }));
    EXPECT_EQ(c.count(), base + 1);
}

TEST(DirectoryChangeNotifier, RequestsBeforeStartAndAcrossARestartAreKept)
{
    TempDir dir;
    fs::create_directories(dir / "a");
    ax::DirectoryChangeNotifier n;
    Collector c;
    n.monitorDirectory(wide(dir / "a"), c.settings());
    ASSERT_TRUE(n.start());
    watchAndSettle(n, c, dir / "a", c.settings());
    ASSERT_TRUE(n.stop(true));
    EXPECT_FALSE(n.isRunning());

    // The folders stay with their settings and are opened again by the next start.
    ASSERT_TRUE(n.start());
    size_t probes = c.probes();
    for (int attempt = 0; attempt < 20 && c.probes() == probes; ++attempt) {
        touch(dir / "a" / kProbe, std::to_string(attempt));
        c.waitForProbe(probes, 1000);
    }
    EXPECT_GT(c.probes(), probes);
}

TEST(DirectoryChangeNotifier, StopRightAfterStartEnds)
{
    ax::DirectoryChangeNotifier n;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(n.start());
        EXPECT_TRUE(n.stop(true));
        EXPECT_FALSE(n.isRunning());
    }
    // Destroying a running notifier stops its thread too.
    ax::DirectoryChangeNotifier running;
    ASSERT_TRUE(running.start());
}

} // namespace
