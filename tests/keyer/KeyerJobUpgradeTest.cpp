// Firmware upgrade on the simulated keyer: both stages, the size check before the restart,
// the restart itself, and devices that fail verification or never come back.

#include "KeyerTestSupport.h"

#include "keyer/comms/KeyerJobFactory.h"
#include "keyer/comms/KeyerJobUpgrade.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Fills byte i with seed + i * 13, wrapped to a char, so different seeds give different contents
// and the two stage files can be told apart on the device; for seed 'a' (97) the first bytes are
// 97, 110 and 123.
std::string image(size_t size, char seed)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>(seed + i * 13);
    return s;
}

// Turns a filesystem path, by way of its narrow string, into the ax::String that the factory's
// upgrade calls take.
ax::String wide(const fs::path& p)
{
    return ax::String(p.string());
}

struct Device {
    // Device type 2 by default; the simulator's own options come first and the test's extra
    // arguments, such as an "--upgrade-fault", are appended after them. The "[boot]", "app" and
    // "system" folders are made here, so a test that needs fewer folders has to remove them. The
    // stage images are 5000 and 200000 bytes and live in a temporary folder on the local side.
    explicit Device(const std::vector<std::string>& arguments = {}, int deviceType = 2)
    {
        testsupport::KeyerSim::Options o;
        // A 0.3-second simulated restart keeps the reboot tests short next to the restart timeouts
        // the tests set.
        o.arguments = {"--device-type", std::to_string(deviceType), "--restart-seconds", "0.3"};
        o.arguments.insert(o.arguments.end(), arguments.begin(), arguments.end());
        sim = std::make_unique<testsupport::KeyerSim>(o);
        fs::create_directories(sim->root() / "[boot]");
        fs::create_directories(sim->root() / "app");
        fs::create_directories(sim->root() / "system");
        stage1 = files.write("loader.bin", image(5000, 'a'));
        stage2 = files.write("app.img", image(200000, 'b'));
    }

    // Logs into this simulator's FTP. The factory's device type is passed separately, so a test
    // can build a type-2 job against a device started as another type, as the test at 115 does.
    ax::KeyerJobFactory factory(int deviceType = 2) const
    {
        return ax::KeyerJobFactory(keyertest::ftpLogin(*sim), L"", deviceType, 0);
    }

    // Held by pointer because the simulator can only be built once its options have been assembled
    // in the constructor body.
    std::unique_ptr<testsupport::KeyerSim> sim;
    testsupport::TempDir files;
    fs::path stage1;
    fs::path stage2;
};

// The listener is attached before the run so that no event is missed. A 50 poll interval makes the
// job check often for the device after its restart. In these tests lastResult is 1 on success and
// 0 on failure.
int run(ax::KeyerJobUpgrade* job, keyertest::EventLog* log = nullptr)
{
    if (log)
        job->addListener(log);
    job->setRestartPollInterval(50);
    keyertest::runOnScheduler(job);
    return job->lastResult();
}

} // namespace

TEST(KeyerJobUpgrade, BothStagesRestartAndVerify)
{
    Device d;
    std::unique_ptr<ax::KeyerJobUpgrade> job(
        d.factory().createUpgrade(wide(d.stage2), wide(d.stage1), L"loader.bin", true));
    job->setRestartTimeout(5000);
    keyertest::EventLog log;
    // Streams the status text, which holds the reason when the job fails.
    EXPECT_EQ(run(job.get(), &log), 1) << job->getStatus().getStatusText().toString();
    EXPECT_EQ(job->getError(), 0);
    // The first folder of the root listing that is not "[boot]" ("app" sorts after it).
    EXPECT_EQ(testsupport::TempDir::read(d.sim->root() / "app" / "loader.bin"), image(5000, 'a'));
    // On device type 2 the stage-2 image is stored as a file named "app" inside "[boot]".
    EXPECT_TRUE(testsupport::TempDir::read(d.sim->root() / "[boot]" / "app") == image(200000, 'b'));

    // Consecutive repeats are collapsed so that each step counts once, however many progress
    // updates it sends.
    std::vector<ax::String> texts;
    for (const auto& p : log.progress)
        if (texts.empty() || texts.back() != p.text)
            texts.push_back(p.text);
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0], ax::String(L"Upgrading: Stage 1..."));
    EXPECT_EQ(texts[1], ax::String(L"Upgrading: Stage 2 (reboot)..."));
    EXPECT_EQ(texts.back(), ax::String(L"Verifying Installation..."));
    EXPECT_EQ(log.events.back(), "finished");

    // Sizes are checked before the restart goes out, and the restart before verification.
    std::vector<std::string> order;
    // Only the size checks of "app" and the reboot command are kept. Exactly three are expected: a
    // size check before the restart, the reboot, and the size check that verifies the image after
    // the device returns.
    for (const std::string& line : d.sim->journal())
        if (line.find("SIZE app") != std::string::npos || line.find("reboot") != std::string::npos)
            order.push_back(line);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], "ftp: SIZE app");
    EXPECT_EQ(order[1], "ftp: SITE reboot reboot reboot");
    EXPECT_EQ(order[2], "ftp: SIZE app");
}

TEST(KeyerJobUpgrade, ImageFolderAndStatusTextByDeviceAndOptions)
{
    // On type 11 with no reboot requested, the image goes to app/app rather than "[boot]", the
    // stage-2 text has no "(reboot)", and no reboot command is sent.
    Device d({}, 11);
    std::unique_ptr<ax::KeyerJobUpgrade> ekn(d.factory(11).createUpgradeFromFile(wide(d.stage2), false));
    EXPECT_EQ(ekn->stage2Text(), ax::String(L"Upgrading..."));
    keyertest::EventLog log;
    EXPECT_EQ(run(ekn.get(), &log), 1);
    EXPECT_TRUE(testsupport::TempDir::read(d.sim->root() / "app" / "app") == image(200000, 'b'));
    EXPECT_FALSE(fs::exists(d.sim->root() / "[boot]" / "app"));
    EXPECT_TRUE(keyertest::journalLines(*d.sim, "ftp: SITE reboot").empty());

    // Only constructed, never run: with a type-2 factory and reboot on, the target folder becomes
    // "[boot]" and the text names the reboot.
    std::unique_ptr<ax::KeyerJobUpgrade> other(d.factory(2).createUpgradeFromFile(wide(d.stage2), true));
    EXPECT_EQ(other->imageFolder(), ax::String(L"[boot]"));
    EXPECT_EQ(other->stage2Text(), ax::String(L"Upgrading (reboot)..."));
}

TEST(KeyerJobUpgrade, AShortStoredImageIsNeverRestartedInto)
{
    // With "short-store", the device keeps only part of the image. The size check catches it, the
    // text reports 100000 of the 200000 bytes, and no reboot follows.
    Device d({"--upgrade-fault", "short-store"});
    std::unique_ptr<ax::KeyerJobUpgrade> job(d.factory().createUpgradeFromFile(wide(d.stage2), true));
    EXPECT_EQ(run(job.get()), 0);
    EXPECT_EQ(job->getError(), ax::KeyerJob::DeviceError);
    EXPECT_NE(job->getStatus().getStatusText().find(L"100000 of 200000"), ax::String::npos);
    EXPECT_TRUE(keyertest::journalLines(*d.sim, "ftp: SITE reboot").empty());
}

TEST(KeyerJobUpgrade, ADeviceThatDropsTheImageAtRestartFailsVerification)
{
    // With the "verify" fault, the size check after the restart fails and produces the fixed
    // message below.
    Device d({"--upgrade-fault", "verify"});
    std::unique_ptr<ax::KeyerJobUpgrade> job(d.factory().createUpgradeFromFile(wide(d.stage2), true));
    job->setRestartTimeout(5000);
    EXPECT_EQ(run(job.get()), 0);
    EXPECT_EQ(job->getError(), ax::KeyerJob::DeviceError);
    EXPECT_EQ(job->getStatus().getStatusText(), ax::String(L"The device did not keep the new firmware after its restart"));
}

TEST(KeyerJobUpgrade, ADeviceThatNeverComesBackFailsWithinTheTimeOut)
{
    Device d({"--upgrade-fault", "no-restart"});
    std::unique_ptr<ax::KeyerJobUpgrade> job(d.factory().createUpgradeFromFile(wide(d.stage2), true));
    // The device never returns, so the 600 timeout ends the job with NoConnection. "event2
    // finished" is exactly 15 characters, which is why the last 15 characters of the event order
    // are compared.
    job->setRestartTimeout(600);
    keyertest::EventLog log;
    EXPECT_EQ(run(job.get(), &log), 0);
    EXPECT_EQ(job->getError(), ax::KeyerJob::NoConnection);
    EXPECT_NE(job->getStatus().getStatusText().find(L"did not come back"), ax::String::npos);
    EXPECT_EQ(log.order().substr(log.order().size() - 15), "event2 finished");
}

TEST(KeyerJobUpgrade, WithoutATargetFolderStageOneEndsWithoutAnErrorCode)
{
    Device d;
    // With "app" and "system" gone, only "[boot]" is left, so stage 1 has no folder to go to. The
    // job returns 0 but sets no error code, and stage 2 is never written.
    fs::remove_all(d.sim->root() / "app");
    fs::remove_all(d.sim->root() / "system");
    std::unique_ptr<ax::KeyerJobUpgrade> job(
        d.factory().createUpgrade(wide(d.stage2), wide(d.stage1), L"loader.bin", false));
    EXPECT_EQ(run(job.get()), 0);
    EXPECT_EQ(job->getError(), 0);
    EXPECT_FALSE(fs::exists(d.sim->root() / "[boot]" / "app"));
}

TEST(KeyerJobUpgrade, AMissingImageFailsBeforeTheRestart)
{
    Device d;
    // A local image that does not exist gives a non-zero error, and no reboot command ever reaches
    // the device.
    std::unique_ptr<ax::KeyerJobUpgrade> job(d.factory().createUpgradeFromFile(L"/no/such/image", true));
    EXPECT_EQ(run(job.get()), 0);
    EXPECT_NE(job->getError(), 0);
    EXPECT_TRUE(keyertest::journalLines(*d.sim, "ftp: SITE reboot").empty());
}

TEST(KeyerJobUpgrade, ProgressLinesOfAnInstallingDevice)
{
    // Built straight from the constructor with an empty login, so no device is involved; the
    // device type is set before any text is parsed.
    ax::KeyerJobUpgrade job(2, L"Upgrade", net::Ftp::LoginInfo(), 23);
    job.setDeviceType(11);
    job.parseProgressText(L"120 KB written");
    EXPECT_EQ(job.getStatus().getDone(), 0u); // parsing is off unless switched on
    job.setProgressParsing(true);
    // A leading line, blanks and CRLF endings are tolerated: "120 KB" becomes 120 * 1024 = 122880
    // bytes done.
    job.parseProgressText(L"x\r\n  120 KB written\r\n");
    EXPECT_EQ(job.getStatus().getDone(), 120u * 1024);
    // "verifying" resets the byte count to 0 and changes the status text to the verification step.
    job.parseProgressText(L"verifying");
    EXPECT_EQ(job.getStatus().getDone(), 0u);
    EXPECT_EQ(job.getStatus().getStatusText(), ax::String(L"Verifying Installation..."));
}
