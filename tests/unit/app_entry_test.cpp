// The entry points: start-up order, the single-instance exit, the dispatch table and the hosted
// run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/entry.h"
#include "app/saver.h"
#include "app/saver_window.h"
#include "app/startup.h"
#include "config/overrides.h"
#include "config/settings.h"
#include "platform/fake/fake.h"
#include "rain/cell_grid.h"
#include "tests/unit/core_test.h"

namespace {

constexpr auto kInstance = static_cast<platform::Module>(0x400000);

class EntryTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        instanceHandle = {};
        fake::System().libraries["MPR.DLL"] = {"PwdChangePasswordA"};
    }

    // The mode calls the run made: the saver window, the dialog or the password change.
    static std::vector<std::string> ModeCalls() {
        std::vector<std::string> out;
        for (const std::string& call : fake::CallLog()) {
            if (call.rfind("RunSaverWindow", 0) == 0 || call.rfind("ShowConfigDialog", 0) == 0 ||
                call.rfind("CallPasswordChange", 0) == 0) {
                out.push_back(call);
            }
        }
        return out;
    }
};

TEST_F(EntryTest, DispatchTable) {
    struct Case {
        const char* commandLine;
        std::int32_t exitCode;
        std::vector<std::string> modeCalls;
    };
    const Case cases[] = {
        {"/s", 0, {"RunSaverWindow()"}},
        {"/S", 0, {"RunSaverWindow()"}},
        {"/c:1234", 0, {"ShowConfigDialog(1234)"}},
        {"/C", 0, {"ShowConfigDialog(0)"}},
        {"", 0, {"ShowConfigDialog(0)"}},        // the foreground window owns it
        {"/x 55", 0, {"ShowConfigDialog(55)"}},  // any other letter configures
        {"/\xc9", 0, {"ShowConfigDialog(0)"}},   // so does a non-ASCII one
        {"/7", 0, {"ShowConfigDialog(0)"}},
        {"/p 987", 0, {}},  // the miniature preview: nothing
        {"/a 77", 1, {"CallPasswordChange(SCRSAVE,77,0,0)"}},
    };
    for (const Case& c : cases) {
        SetUp();
        EXPECT_EQ(SaverMain(kInstance, c.commandLine), c.exitCode) << '"' << c.commandLine << '"';
        EXPECT_EQ(ModeCalls(), c.modeCalls) << '"' << c.commandLine << '"';
        EXPECT_EQ(instanceHandle, kInstance);
        EXPECT_EQ(cellGrid.maxColumns, 73);  // the grid is fixed before any mode runs
        EXPECT_EQ(fake::System().debugTexts.size(), 3u);
    }
}

TEST_F(EntryTest, PasswordChangeWithoutTheLibraryExitsWithZero) {
    fake::System().libraries.clear();
    EXPECT_EQ(SaverMain(kInstance, "/a 1"), 0);
    EXPECT_TRUE(ModeCalls().empty());
}

TEST_F(EntryTest, BesideARunningSaverEveryModeExitsAtOnceWithoutTrace) {
    for (const char* commandLine : {"/s", "/c", "/p 5", "/a", ""}) {
        SetUp();
        fake::System().windows.insert({"Glyphrain Viewer", "Glyphrain Viewer"});
        EXPECT_EQ(SaverMain(kInstance, commandLine), 0);
        EXPECT_TRUE(fake::System().debugTexts.empty()) << commandLine;
        EXPECT_TRUE(ModeCalls().empty()) << commandLine;
        EXPECT_EQ(cellGrid.maxColumns, 0) << commandLine;
    }
}

TEST_F(EntryTest, PreviewRequestWritesTheTraceAndOpensNothing) {
    EXPECT_EQ(SaverMain(kInstance, "/p 987"), 0);
    EXPECT_EQ(fake::System().debugTexts,
              (std::vector<std::string>{"Glyphrain Screen Saver 1.2\n", "/p 987", "**** p 987\n"}));
    EXPECT_TRUE(fake::Host().timers.empty());
    EXPECT_TRUE(fake::System().saverRunning.empty());
}

TEST_F(EntryTest, SettingsAreLoadedInEveryModeBeforeTheTrace) {
    for (const char* commandLine : {"/s", "/c", "/p 5", "/a", "/q"}) {
        SetUp();
        fake::StoreValue("Software\\Brixo\\Glyphrain Screen Saver", "Density",
                         platform::kValueDword, fake::NumberBytes(7));
        SaverMain(kInstance, commandLine);
        EXPECT_EQ(settings.Density, 7) << commandLine;
        // The key is read before the first trace piece is written.
        const auto& log = fake::CallLog();
        std::size_t firstOpen = log.size(), firstTrace = log.size();
        for (std::size_t i = 0; i < log.size(); ++i) {
            if (firstOpen == log.size() && log[i].rfind("OpenUserKey", 0) == 0) firstOpen = i;
            if (firstTrace == log.size() && log[i].rfind("WriteDebugText", 0) == 0) firstTrace = i;
        }
        EXPECT_LT(firstOpen, firstTrace) << commandLine;
    }
}

// A host's run: the same start-up in the same order, no single-instance test, the saver in the
// host's window whatever the switch, with the run's own settings over the stored ones.
TEST_F(EntryTest, HostedRunStartsUpAsTheSaverDoesAndDrawsInTheHostsWindow) {
    const auto prepare = [] {
        fake::StoreValue("Software\\Brixo\\Glyphrain Screen Saver", "Density",
                         platform::kValueDword, fake::NumberBytes(7));
        fake::StoreValue("Software\\Brixo\\Glyphrain Screen Saver", "GlyphrainSpeed",
                         platform::kValueDword, fake::NumberBytes(3));
        ASSERT_TRUE(OverrideSetting(settingOverrides, kGlyphrainSpeedSetting, 9));
    };
    prepare();
    EXPECT_EQ(SaverMain(kInstance, "/s"), 0);
    std::vector<std::string> standalone = fake::CallLog();

    SetUp();
    prepare();
    fake::System().windows.insert({"Glyphrain Viewer", "Glyphrain Viewer"});
    EXPECT_EQ(HostedSaverMain(kInstance, "/c 5", platform::SaverTarget{0x2a00007}), 0);
    EXPECT_EQ(instanceHandle, kInstance);
    EXPECT_EQ(cellGrid.maxColumns, 73);
    EXPECT_EQ(settings.Density, 7);
    EXPECT_EQ(settings.GlyphrainSpeed, 9);
    EXPECT_EQ(fake::System().debugTexts,
              (std::vector<std::string>{"Glyphrain Screen Saver 1.2\n", "/c 5", "**** c 5\n"}));
    EXPECT_EQ(ModeCalls(), std::vector<std::string>{"RunSaverWindow(44040199)"});
    // Call for call what a saver run of SaverMain does, but in the host's window.
    for (std::string& call : standalone) {
        if (call == "RunSaverWindow()") {
            call = "RunSaverWindow(44040199)";
        }
    }
    EXPECT_EQ(fake::CallLog(), standalone);
}

// A monitor's run: the hosted start-up with its grid fixed from its monitor, not the main
// screen, and its input passed on to the owner's window.
TEST_F(EntryTest, MonitorRunFixesItsGridFromItsMonitorAndPassesInputOn) {
    constexpr auto kOwner = static_cast<platform::Window>(0x10044);
    fake::System().windows.insert({"Glyphrain Viewer", "Glyphrain Viewer"});  // the owner's
    platform::SaverTarget target;
    target.monitorArea = {1024, 0, 1824, 600};
    target.ownerWindow = kOwner;
    const char commandLine[] = "/s monitor 1024 0 800 600 65604 132";
    EXPECT_EQ(HostedSaverMain(kInstance, commandLine, target), 0);
    EXPECT_EQ(cellGrid.maxColumns, 57);  // 800 x 600
    EXPECT_EQ(cellGrid.maxRows, 43);
    EXPECT_EQ(fake::System().debugTexts, (std::vector<std::string>{"Glyphrain Screen Saver 1.2\n",
                                                                   commandLine, "**** s 0\n"}));
    EXPECT_EQ(ModeCalls(), std::vector<std::string>{"RunSaverWindow()"});
    EXPECT_FALSE(CoversOtherMonitors(target)) << "only the saver's own run starts runs";
    EXPECT_EQ(saverOwner, kOwner);
}

TEST_F(EntryTest, OnlyTheSaversOwnRunCoversTheOtherMonitorsAndOnlyWhenAsked) {
    fake::StoreValue("Software\\Brixo\\Glyphrain Screen Saver", "EveryMonitor",
                     platform::kValueDword, fake::NumberBytes(0));
    EXPECT_EQ(SaverMain(kInstance, "/s"), 0);
    EXPECT_EQ(settings.EveryMonitor, 0);
    EXPECT_FALSE(CoversOtherMonitors(platform::SaverTarget{}));
    for (const std::uint32_t stored : {1u, 2u, 0x80000000u}) {  // a flag: any non-zero is 1
        SetUp();
        fake::StoreValue("Software\\Brixo\\Glyphrain Screen Saver", "EveryMonitor",
                         platform::kValueDword, fake::NumberBytes(stored));
        EXPECT_EQ(SaverMain(kInstance, "/s"), 0);
        EXPECT_EQ(settings.EveryMonitor, 1) << stored;
        EXPECT_TRUE(CoversOtherMonitors(platform::SaverTarget{})) << stored;
        EXPECT_FALSE(CoversOtherMonitors(platform::SaverTarget{0x2a00007})) << "a host's window";
    }
    SetUp();
    EXPECT_EQ(settings.EveryMonitor, 1) << "every monitor by default";
}

}  // namespace
