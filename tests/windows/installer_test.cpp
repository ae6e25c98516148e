// The packages of `make windows-package`: the ZIP holds swarm.exe and its
// licence; the NSIS installer shows the licence, carries a version like
// swarm.exe's, installs silently with an uninstall entry Windows reads, the
// installed program runs, and the uninstaller leaves nothing behind, also
// when swarm runs meanwhile; an install into another folder removes the
// earlier one.
#include <regex>

#include "WineRun.h"

namespace {

const std::string installDir = driveC() + "/Program Files/swarm";
const char* const installed = R"(C:\Program Files\swarm\swarm.exe)";
const char* const uninstaller = R"(C:\Program Files\swarm\Uninstall.exe)";
// No blank in it: Wine quotes an argument that has one, and NSIS reads /D=
// only unquoted.
const std::string otherDir = driveC() + "/Elsewhere/swarm";
const char* const otherFolder = R"(C:\Elsewhere\swarm)";
const std::string startMenuDir =
    driveC() + "/ProgramData/Microsoft/Windows/Start Menu/Programs/swarm";
const std::string startMenuEntry = startMenuDir + "/swarm.lnk";
const char* const uninstallKey =
    R"(HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\swarm)";
const char* const vendorKey = R"(HKLM\Software\swarm developers)";

// The repository's licence as Windows gets it: lines ended by CRLF.
std::string licenceCrlf() {
  std::string crlf;
  for (const char c : fileText(SWARM_LICENSE)) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

struct RegistryValue {
  std::string type, data;
  bool operator==(const RegistryValue& o) const { return type == o.type && data == o.data; }
};
std::ostream& operator<<(std::ostream& os, const RegistryValue& v) {
  return os << v.type << " " << v.data;
}

// A key's values as `reg query` lists them, by name; empty when it is missing.
std::map<std::string, RegistryValue> registryValues(const std::string& display,
                                                    const std::string& key) {
  std::map<std::string, RegistryValue> values;
  const std::regex line(R"( {4}(\S(?:.*?\S)?) {4}(REG_\w+) {4}(.*))");
  for (const std::string& text : linesOf(runInWine(display, {"reg", "query", key}).out)) {
    std::smatch m;
    if (std::regex_match(text, m, line)) values[m[1]] = {m[2], m[3]};
  }
  return values;
}

// What an install left behind in `dirs`, the Start menu and the registry, or "".
std::string leftovers(const std::string& display, std::initializer_list<std::string> dirs) {
  std::string left;
  for (const std::string& dir : dirs) {
    if (exists(dir)) left += " " + dir;
  }
  if (exists(startMenuDir)) left += " " + startMenuDir;
  for (const char* key : {uninstallKey, vendorKey}) {
    if (runInWine(display, {"reg", "query", key}).code != 1) left += std::string(" ") + key;
  }
  return left;
}

// Waits until nothing is left behind. Uninstall.exe copies itself into the
// temporary directory, starts the copy on the install folder and returns at
// once; the copy ends on its own, so what the test waits for is what it
// leaves behind to go.
testing::AssertionResult leavesNothing(const std::string& display,
                                       std::initializer_list<std::string> dirs) {
  std::string left = leftovers(display, dirs);
  for (const double deadline = now() + patienceSeconds; !left.empty() && now() < deadline;) {
    sleepFor(0.05);
    left = leftovers(display, dirs);
  }
  if (left.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "left behind:" << left;
}

// The installed swarm runs, drawing toward the pointer.
testing::AssertionResult runsInstalled(WineRun& run, const std::string& exe) {
  testing::AssertionResult started = run.start(exe);
  if (!started) return started;
  if (!run.pointAt(600, 400)) return testing::AssertionFailure() << "pointer";
  return swarmMoves(run.session);
}

}  // namespace

TEST(Zip, HoldsSwarmExeAndItsLicence) {
  ChildProcess unzip;
  ASSERT_TRUE(unzip.start({"unzip", "-Z1", SWARM_WINDOWS_ZIP}));
  std::optional<int> status = unzip.wait(patienceSeconds);
  ASSERT_TRUE(status && exitCode(*status) == 0) << unzip.err();
  EXPECT_EQ(unzip.out(), "swarm.exe\nLICENSE.txt\n");
  ChildProcess licence;
  ASSERT_TRUE(licence.start({"unzip", "-p", SWARM_WINDOWS_ZIP, "LICENSE.txt"}));
  status = licence.wait(patienceSeconds);
  ASSERT_TRUE(status && exitCode(*status) == 0) << licence.err();
  EXPECT_EQ(licence.out(), licenceCrlf());
}

TEST(Installer, InstallsSilentlyRunsAndUninstallsLeavingNothingBehind) {
  WineRun run;
  ASSERT_TRUE(run.session.start());
  const std::string& display = run.session.display();
  ASSERT_EQ(runInWine(display, {SWARM_WINDOWS_INSTALLER, "/S"}).code, 0);
  EXPECT_TRUE(exists(installDir + "/swarm.exe"));
  EXPECT_TRUE(exists(installDir + "/Uninstall.exe"));
  EXPECT_EQ(fileText(installDir + "/LICENSE.txt"), licenceCrlf());
  EXPECT_TRUE(exists(startMenuEntry));

  // The entry of Settings > Apps: the flags as DWORDs, the size in KB (at
  // least the files'), the icon, the version and the publisher.
  std::map<std::string, RegistryValue> entry = registryValues(display, uninstallKey);
  ASSERT_FALSE(entry.empty()) << "no entry in the list of installed programs";
  EXPECT_EQ(entry["NoModify"], (RegistryValue{"REG_DWORD", "0x1"}));
  EXPECT_EQ(entry["NoRepair"], (RegistryValue{"REG_DWORD", "0x1"}));
  EXPECT_EQ(entry["DisplayIcon"], (RegistryValue{"REG_SZ", installed}));
  EXPECT_EQ(entry["DisplayVersion"], (RegistryValue{"REG_SZ", "1.0.0"}));
  EXPECT_EQ(entry["Publisher"], (RegistryValue{"REG_SZ", "swarm developers"}));
  EXPECT_EQ(entry["UninstallString"],
            (RegistryValue{"REG_SZ", std::string("\"") + uninstaller + "\""}));
  EXPECT_EQ(entry["EstimatedSize"].type, "REG_DWORD");
  const long sizeKb = std::strtol(entry["EstimatedSize"].data.c_str(), nullptr, 16);
  long filesKb = 0;
  for (const char* file : {"swarm.exe", "Uninstall.exe", "LICENSE.txt"}) {
    filesKb += static_cast<long>(fileText(installDir + "/" + file).size()) / 1024;
  }
  EXPECT_GE(sizeKb, filesKb);
  EXPECT_LE(sizeKb, filesKb + 16);

  // The installed program starts and stops cleanly.
  run.session.stopServer();
  ASSERT_TRUE(runsInstalled(run, installed));
  save(run.session.capture(), "installed");
  EXPECT_TRUE(run.escape());

  ASSERT_EQ(runInWine(run.session.display(), {uninstaller, "/S"}).code, 0);
  EXPECT_TRUE(leavesNothing(run.session.display(), {installDir}));
}

// Uninstalled while swarm runs from the install folder, silently: the
// uninstaller asks swarm to close (a close request: the run ends as from
// its close button, status 0, not a word), waits for it and removes
// everything, the program included.
TEST(Installer, UninstallingWhileSwarmRunsEndsItAndLeavesNothing) {
  WineRun run;
  ASSERT_TRUE(run.session.start());
  ASSERT_EQ(runInWine(run.session.display(), {SWARM_WINDOWS_INSTALLER, "/S"}).code, 0);
  ASSERT_TRUE(runsInstalled(run, installed));
  ASSERT_EQ(runInWine(run.session.display(), {uninstaller, "/S"}).code, 0);
  EXPECT_TRUE(exitsCleanly(run.session.app(), patienceSeconds));
  EXPECT_TRUE(leavesNothing(run.session.display(), {installDir}));
}

// Installed again into another folder while swarm runs from the first: swarm
// ends, the first install goes completely (its uninstaller too), the second
// is the one in the list of installed programs and uninstalls cleanly.
TEST(Installer, InstallingIntoAnotherFolderRemovesTheEarlierInstall) {
  WineRun run;
  ASSERT_TRUE(run.session.start());
  const std::string& display = run.session.display();
  ASSERT_EQ(runInWine(display, {SWARM_WINDOWS_INSTALLER, "/S"}).code, 0);
  ASSERT_TRUE(runsInstalled(run, installed));
  ASSERT_EQ(
      runInWine(display, {SWARM_WINDOWS_INSTALLER, "/S", std::string("/D=") + otherFolder}).code,
      0);
  EXPECT_TRUE(exitsCleanly(run.session.app(), patienceSeconds));
  EXPECT_FALSE(exists(installDir)) << "the first install is still there";
  for (const char* file : {"swarm.exe", "Uninstall.exe", "LICENSE.txt"}) {
    EXPECT_TRUE(exists(otherDir + "/" + file)) << file;
  }
  EXPECT_TRUE(exists(startMenuEntry));
  const std::string otherUninstaller = std::string(otherFolder) + R"(\Uninstall.exe)";
  EXPECT_EQ(registryValues(display, uninstallKey)["UninstallString"].data,
            "\"" + otherUninstaller + "\"");
  ASSERT_EQ(runInWine(display, {otherUninstaller, "/S"}).code, 0);
  EXPECT_TRUE(leavesNothing(display, {installDir, otherDir}));
}

// Run as a user runs it, the installer's second page is the licence: the
// repository's LICENSE, line for line, not CPack's placeholder. (The test
// ends the installer there, before it installs anything.)
TEST(Installer, ShowsTheLicenceOnItsLicencePage) {
  WineRun run;
  ASSERT_TRUE(run.launch(SWARM_WINDOWS_INSTALLER));
  ASSERT_TRUE(run.session.waitForWindow()) << "no installer window";
  ASSERT_TRUE(run.pointAt(200, 200));
  // Next, on the welcome page.
  ASSERT_TRUE(run.session.xdotool({"key", "Return"}));
  std::string page;
  for (const double deadline = now() + patienceSeconds;
       page.find("License Agreement") == std::string::npos && now() < deadline;) {
    page = runInWine(run.session.display(), {SWARM_WINE_PROBE, "texts", "swarm Setup"}).out;
  }
  EXPECT_EQ(page.find("No license provided"), std::string::npos) << page;
  EXPECT_NE(page.find(licenceCrlf()), std::string::npos) << page;
  EXPECT_FALSE(exists(installDir));
}

// The installer's version resource is like swarm.exe's: the same version,
// product, company and copyright; its description says what it is.
TEST(Installer, CarriesVersionInformationLikeSwarmExe) {
  XSession session;
  ASSERT_TRUE(session.start());
  const auto version = [&](const std::string& file) {
    return linesOf(runInWine(session.display(), {SWARM_WINE_PROBE, "version", "Z:" + file}).out);
  };
  const std::vector<std::string> exe = version(SWARM_WINDOWS_EXE);
  const std::vector<std::string> installer = version(SWARM_WINDOWS_INSTALLER);
  for (const char* line :
       {"FileVersion 1.0.0.0", "ProductVersion 1.0.0.0", "CompanyName=swarm developers",
        "FileVersion=1.0.0", "ProductVersion=1.0.0", "ProductName=swarm",
        "LegalCopyright=Copyright (c) 2026 the swarm developers"}) {
    EXPECT_TRUE(std::count(exe.begin(), exe.end(), line)) << "swarm.exe: " << line;
    EXPECT_TRUE(std::count(installer.begin(), installer.end(), line)) << "installer: " << line;
  }
  EXPECT_TRUE(std::count(installer.begin(), installer.end(), "FileDescription=swarm 1.0.0 Setup"));
}
