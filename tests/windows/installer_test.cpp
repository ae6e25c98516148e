// The packages of `make windows-package`: the ZIP holds swarm.exe alone;
// the NSIS installer installs silently, the installed program runs, and
// the uninstaller silently leaves nothing behind.
#include <sys/stat.h>

#include "WineRun.h"

namespace {

struct Ran {
  int code = -1;  // -1 when it did not end in time
  std::string out;
};

// Runs a Windows program to its end in the tests' prefix, on `display`.
Ran runInWine(const std::string& display, const std::vector<std::string>& command) {
  std::vector<std::string> argv{SWARM_WITH_WINE, "--run", SWARM_WINE_DIR};
  argv.insert(argv.end(), command.begin(), command.end());
  ChildProcess child;
  if (!child.start(argv, {{"DISPLAY", display}})) return {};
  const std::optional<int> status = child.wait(patienceSeconds);
  return {status ? exitCode(*status) : -1, child.out()};
}

bool exists(const std::string& path) {
  struct stat s;
  return stat(path.c_str(), &s) == 0;
}

const std::string installDir = driveC() + "/Program Files/swarm";
const std::string startMenuDir =
    driveC() + "/ProgramData/Microsoft/Windows/Start Menu/Programs/swarm";
const std::string startMenuEntry = startMenuDir + "/swarm.lnk";
const char* const uninstallKey =
    R"(HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\swarm)";
const char* const vendorKey = R"(HKLM\Software\swarm developers)";

}  // namespace

TEST(Zip, HoldsSwarmExeAlone) {
  ChildProcess unzip;
  ASSERT_TRUE(unzip.start({"unzip", "-Z1", SWARM_WINDOWS_ZIP}));
  const std::optional<int> status = unzip.wait(patienceSeconds);
  ASSERT_TRUE(status && exitCode(*status) == 0) << unzip.err();
  EXPECT_EQ(unzip.out(), "swarm.exe\n");
}

TEST(Installer, InstallsSilentlyRunsAndUninstallsLeavingNothingBehind) {
  WineRun run;
  ASSERT_TRUE(run.session.start());
  const std::string& display = run.session.display();
  ASSERT_EQ(runInWine(display, {SWARM_WINDOWS_INSTALLER, "/S"}).code, 0);
  EXPECT_TRUE(exists(installDir + "/swarm.exe"));
  EXPECT_TRUE(exists(installDir + "/Uninstall.exe"));
  EXPECT_TRUE(exists(startMenuEntry));
  const Ran entry = runInWine(display, {"reg", "query", uninstallKey});
  EXPECT_EQ(entry.code, 0) << "no entry in the list of installed programs";
  EXPECT_NE(entry.out.find(R"(DisplayIcon    REG_SZ    C:\Program Files\swarm\swarm.exe)"),
            std::string::npos)
      << entry.out;

  // The installed program starts and stops cleanly.
  run.session.stopServer();
  ASSERT_TRUE(run.start(R"(C:\Program Files\swarm\swarm.exe)"));
  ASSERT_TRUE(run.pointAt(600, 400));
  ASSERT_TRUE(swarmMoves(run.session));
  save(run.session.capture(), "installed");
  EXPECT_TRUE(run.escape());

  // Uninstall.exe copies itself into the temporary directory, starts the
  // copy on the install directory and returns at once; the copy ends on its
  // own (and run by hand with NSIS's _?=DIR it does nothing here), so what
  // the test waits for is what it left behind to go.
  ASSERT_EQ(runInWine(display, {R"(C:\Program Files\swarm\Uninstall.exe)", "/S"}).code, 0);
  const auto leftovers = [&] {
    std::string left;
    if (exists(installDir)) left += " " + installDir;
    if (exists(startMenuDir)) left += " " + startMenuDir;
    for (const char* key : {uninstallKey, vendorKey}) {
      if (runInWine(display, {"reg", "query", key}).code != 1) left += std::string(" ") + key;
    }
    return left;
  };
  std::string left = leftovers();
  for (const double deadline = now() + patienceSeconds; !left.empty() && now() < deadline;) {
    sleepFor(0.05);
    left = leftovers();
  }
  EXPECT_EQ(left, "") << "left behind";
}
