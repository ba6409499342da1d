// The dependency check against the simulated keyer, with a scanner made by the test: each
// file holds lines "<kind> <name>" naming the files it refers to.

#include "KeyerTestSupport.h"

#include "keyer/comms/KeyerJobDependencyCheck.h"
#include "keyer/comms/KeyerJobFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;
using Check = ax::KeyerJobDependencyCheck;

namespace {

std::vector<std::string> scannedNames;
// Holds the job that `lineScanner` should abort, or nullptr for no abort;
// `AbortKeepsWhatWasScanned` sets it before running and clears it afterwards.
std::atomic<Check*> abortAfterFirst{nullptr};

// Each line is split at its first blank: the text before it goes through `std::stoi` as the kind,
// and the rest, blanks included, becomes the name. For example, "9 Arial Bold" gives kind 9 and
// name "Arial Bold". Lines with no blank, or that start with one, are skipped, so an empty file
// records no dependencies but still counts as scanned.
bool lineScanner(Check* job, ax::KeyerMediaInfo& media, std::istream& in)
{
    // Every call records the media name, so the order in `scannedNames` is the order in which the
    // job handed files to the scanner.
    scannedNames.push_back(media.getName().toString());
    std::string line;
    while (std::getline(in, line)) {
        DependencyScanner::Dependency d;
        size_t blank = line.find(' ');
        // `blank > 0` keeps an empty kind away from `stoi`; a line such as " x" is dropped.
        if (blank != std::string::npos && blank > 0) {
            d.kind = std::stoi(line.substr(0, blank));
            d.name = ax::String(line.substr(blank + 1));
            media.getDependencyInfo().getDependencies().push_back(d);
        }
    }
    // The dependency state is set to 0 after all lines are read; the check reads only that value,
    // and no other value is tried here.
    media.getDependencyInfo().setState(0);
    // The abort comes after this file's dependencies are stored, so the aborted file is still
    // reported as scanned, while files and references after it are not.
    if (abortAfterFirst.load() == job)
        job->abort();
    return true;
}

// Creates the folder under the simulator root if needed, then writes the content into the named
// file there.
void put(const testsupport::KeyerSim& sim, const std::string& folder, const std::string& name,
         const std::string& content)
{
    fs::create_directories(sim.root() / folder);
    std::ofstream(sim.root() / folder / name) << content;
}

// The text serves as a second name for the media: in the first test, the reference "Arial Bold"
// resolves to arialbd.ttf through it.
ax::KeyerMediaInfo available(const wchar_t* name, const wchar_t* text = L"")
{
    ax::KeyerMediaInfo m(name);
    m.setText(text);
    return m;
}

// The listener has to be added before the job runs, or its first events are lost; the result is
// `lastResult()`, which these tests expect to be 1 on success and 0 on failure or abort.
int run(Check* job, keyertest::EventLog* log = nullptr)
{
    if (log)
        job->addListener(log);
    keyertest::runOnScheduler(job);
    return job->lastResult();
}

} // namespace

TEST(KeyerJobDependencyCheck, FollowsReferencesAcrossFoldersAndScansEachFileOnce)
{
    testsupport::KeyerSim sim;
    // The five references are a file in another folder, one in the same folder, a font named by
    // its text, a playlist, and a file no folder offers.
    put(sim, "[logos]", "show.vlg", "2 data.dat\n3 other.vlg\n9 Arial Bold\n5 list.lst\n2 missing.dat\n");
    // The reference back to show.vlg makes a cycle, which the check must not follow a second time.
    put(sim, "[data]", "data.dat", "3 show.vlg\n");
    put(sim, "[logos]", "other.vlg", "");
    put(sim, "[fonts]", "arial.ttf", "");
    put(sim, "[lists]", "list.lst", "2 data.dat\n");

    ax::KeyerJobFactory f(keyertest::ftpLogin(sim), L"", 2, 0);
    std::unique_ptr<Check> job(f.createDependencyCheck());
    job->setScanner(&lineScanner);
    job->addFile(L"[logos]", L"show.vlg", 3);
    job->addAvailable(L"[data]", available(L"data.dat"));
    job->addAvailable(L"[logos]", available(L"show.vlg"));
    job->addAvailable(L"[logos]", available(L"other.vlg"));
    job->addAvailable(L"[fonts]", available(L"arial.ttf", L"Arial"));
    job->addAvailable(L"[fonts]", available(L"arialbd.ttf", L"Arial Bold"));
    job->addAvailable(L"[lists]", available(L"list.lst"));
    // `scannedNames` is global and outlives each test, so it is emptied before this run.
    scannedNames.clear();
    keyertest::EventLog log;
    EXPECT_EQ(run(job.get(), &log), 1);
    EXPECT_EQ(log.progress.front().text, ax::String(L"Retrieving Dependencies..."));
    EXPECT_EQ(log.events.back(), "finished");

    // show.vlg -> data.dat -> show.vlg (already scanned) ; other.vlg ; the playlist is not followed.
    EXPECT_EQ(scannedNames, (std::vector<std::string>{"show.vlg", "data.dat", "other.vlg"}));
    std::vector<ax::String> folders;
    job->getDependencies(folders);
    // Only the folders that hold scanned files are listed; [fonts] and [lists] hold found
    // references but no scanned file.
    EXPECT_EQ(folders, (std::vector<ax::String>{L"[data]", L"[logos]"}));
    EXPECT_TRUE(job->isScanned(L"[data]", L"data.dat"));
    EXPECT_FALSE(job->isScanned(L"[lists]", L"list.lst"));

    // A reference that resolves is rewritten as "folder/name" and marked found; an unresolved one
    // keeps its bare name with found false, as deps[4] shows.
    const auto& deps = job->getScannedFiles(L"[logos]").at(L"show.vlg").getDependencyInfo().getDependencies();
    ASSERT_EQ(deps.size(), 5u);
    EXPECT_EQ(deps[0].name, ax::String(L"[data]/data.dat"));
    EXPECT_TRUE(deps[0].found);
    EXPECT_EQ(deps[2].name, ax::String(L"[fonts]/arialbd.ttf")); // by its second name
    EXPECT_TRUE(deps[2].found);
    EXPECT_EQ(deps[3].name, ax::String(L"[lists]/list.lst"));
    EXPECT_FALSE(deps[4].found);
    EXPECT_EQ(deps[4].name, ax::String(L"missing.dat"));
    // Asking for a folder in which nothing was scanned throws instead of returning an empty map.
    EXPECT_THROW(job->getScannedFiles(L"[lists]"), std::exception);
    // Visited: the requested file and the five, two and zero references walked.
    EXPECT_EQ(log.progress.back().done, 1u + 5u + 1u);
}

TEST(KeyerJobDependencyCheck, RequestedFilesOfSeveralFoldersAreEachReadFromTheirOwnFolder)
{
    testsupport::KeyerSim sim;
    // one.vlg refers to x.dat, which [b] offers; two.vlg is empty.
    put(sim, "[a]", "one.vlg", "2 x.dat\n");
    put(sim, "[a]", "two.vlg", "");
    put(sim, "[b]", "x.dat", "");
    put(sim, "[b]", "two.vlg", "2 x.dat\n"); // same name, other folder: must not be read for [a]
    ax::KeyerJobFactory f(keyertest::ftpLogin(sim), L"", 2, 0);
    std::unique_ptr<Check> job(f.createDependencyCheck());
    job->setScanner(&lineScanner);
    job->addFile(L"[a]", L"one.vlg", 3);
    job->addFile(L"[a]", L"two.vlg", 3);
    job->addAvailable(L"[b]", available(L"x.dat"));
    EXPECT_EQ(run(job.get()), 1);
    EXPECT_TRUE(job->getScannedFiles(L"[a]").at(L"two.vlg").getDependencyInfo().getDependencies().empty());
}

TEST(KeyerJobDependencyCheck, AMissingFolderOrFileDoesNotFailTheJob)
{
    testsupport::KeyerSim sim;
    ax::KeyerJobFactory f(keyertest::ftpLogin(sim), L"", 2, 0);
    std::unique_ptr<Check> job(f.createDependencyCheck());
    job->setScanner(&lineScanner);
    job->addFile(L"[none]", L"a.vlg", 3);
    // Writing "x" creates [logos], so the second request hits an existing folder with the file
    // missing, while [none] stays absent.
    put(sim, "[logos]", "x", "");
    job->addFile(L"[logos]", L"gone.vlg", 3);
    scannedNames.clear();
    EXPECT_EQ(run(job.get()), 1);
    // The scanner is never called, since neither requested file exists.
    EXPECT_TRUE(scannedNames.empty());
    // A missing file in an existing folder is still marked scanned (with nothing found in it), but
    // a file in a missing folder is not.
    EXPECT_TRUE(job->isScanned(L"[logos]", L"gone.vlg"));
    EXPECT_FALSE(job->isScanned(L"[none]", L"a.vlg"));
}

TEST(KeyerJobDependencyCheck, AbortKeepsWhatWasScanned)
{
    testsupport::KeyerSim sim;
    put(sim, "[logos]", "a.vlg", "2 d.dat\n");
    put(sim, "[logos]", "b.vlg", "");
    put(sim, "[data]", "d.dat", "");
    ax::KeyerJobFactory f(keyertest::ftpLogin(sim), L"", 2, 0);
    std::unique_ptr<Check> job(f.createDependencyCheck());
    job->setScanner(&lineScanner);
    job->addFile(L"[logos]", L"a.vlg", 3);
    job->addFile(L"[logos]", L"b.vlg", 3);
    job->addAvailable(L"[data]", available(L"d.dat"));
    // The scanner aborts the job once a.vlg is done, so b.vlg and a.vlg's reference d.dat are
    // never reached.
    abortAfterFirst = job.get();
    EXPECT_EQ(run(job.get()), 0);
    // The global is reset so that later tests, which reuse the scanner, do not abort.
    abortAfterFirst = nullptr;
    EXPECT_EQ(job->getError(), ax::KeyerJob::Aborted);
    // An abort sets the error code but leaves the status text empty.
    EXPECT_TRUE(job->getStatus().getStatusText().empty());
    EXPECT_TRUE(job->isScanned(L"[logos]", L"a.vlg"));
    EXPECT_FALSE(job->isScanned(L"[logos]", L"b.vlg"));
    EXPECT_FALSE(job->isScanned(L"[data]", L"d.dat"));
}
