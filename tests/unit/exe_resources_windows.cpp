// swarm.exe as Explorer sees it: a GUI program that needs only Windows' own
// DLLs, with its icon at the sizes Explorer and the taskbar use (under the
// name GLFW gives its windows), its version and the manifest that makes it
// DPI-aware. SWARM_EXE is the exe's path.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace {
std::string exePath;

// The image, mapped without running it or loading what it imports.
struct Image {
  Image() : module(LoadLibraryExA(exePath.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES)) {}
  ~Image() {
    if (module) FreeLibrary(module);
  }
  const IMAGE_NT_HEADERS* headers() const {
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    return reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  }
  template <class T>
  const T* at(DWORD rva) const {
    return reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(module) + rva);
  }
  // The resource's bytes, empty when it is missing.
  std::string resource(LPCSTR type, int id) const { return resource(type, MAKEINTRESOURCEA(id)); }
  std::string resource(LPCSTR type, LPCSTR name) const {
    HRSRC found = FindResourceA(module, name, type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const char* data = static_cast<const char*>(LockResource(loaded));
    return data ? std::string(data, SizeofResource(module, found)) : std::string();
  }
  HMODULE module;
};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

TEST(SwarmExe, IsAGuiProgramThatImportsOnlyWindowsOwnDlls) {
  Image image;
  ASSERT_TRUE(image.module) << exePath << ": " << GetLastError();
  EXPECT_EQ(image.headers()->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
  const IMAGE_DATA_DIRECTORY& imports =
      image.headers()->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  ASSERT_NE(imports.VirtualAddress, 0u);
  const std::set<std::string> windowsOwn = {"kernel32.dll", "user32.dll",   "gdi32.dll",
                                            "shell32.dll",  "opengl32.dll", "msvcrt.dll",
                                            "advapi32.dll", "ole32.dll",    "imm32.dll"};
  std::vector<std::string> names;
  for (auto* d = image.at<IMAGE_IMPORT_DESCRIPTOR>(imports.VirtualAddress); d->Name; ++d) {
    names.push_back(lower(image.at<char>(d->Name)));
  }
  EXPECT_TRUE(std::count(names.begin(), names.end(), "opengl32.dll"));
  for (const std::string& name : names) EXPECT_TRUE(windowsOwn.count(name)) << name;
}

TEST(SwarmExe, CarriesItsIconAtTheSizesWindowsShows) {
  Image image;
  ASSERT_TRUE(image.module);
  // Under the name GLFW loads for its windows' icon.
  const std::string group = image.resource(RT_GROUP_ICON, "GLFW_ICON");
  ASSERT_GE(group.size(), 6u);
  // GRPICONDIR: reserved, type, count; then 14-byte entries, width first.
  const int count = static_cast<unsigned char>(group[4]) | static_cast<unsigned char>(group[5])
                                                               << 8;
  ASSERT_EQ(group.size(), 6u + 14u * static_cast<unsigned>(count));
  std::set<int> sizes;
  for (int i = 0; i < count; ++i) {
    const int width = static_cast<unsigned char>(group[6 + 14 * i]);
    sizes.insert(width == 0 ? 256 : width);
  }
  for (int size : {16, 24, 32, 48, 64, 128, 256}) EXPECT_TRUE(sizes.count(size)) << size;
  // Explorer shows the exe's first icon group as the file's icon.
  std::string first;
  EnumResourceNamesA(
      image.module, RT_GROUP_ICON,
      [](HMODULE, LPCSTR, LPSTR name, LONG_PTR found) -> BOOL {
        *reinterpret_cast<std::string*>(found) =
            IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name)) : name;
        return FALSE;
      },
      reinterpret_cast<LONG_PTR>(&first));
  EXPECT_EQ(first, "GLFW_ICON");
}

TEST(SwarmExe, CarriesTheProjectVersion) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(exePath.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoA(exePath.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, DWORD{SWARM_VERSION_MAJOR} << 16 | SWARM_VERSION_MINOR);
  EXPECT_EQ(fixed->dwFileVersionLS, DWORD{SWARM_VERSION_PATCH} << 16);
  char* text = nullptr;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\StringFileInfo\\040904B0\\ProductVersion",
                             reinterpret_cast<void**>(&text), &length));
  EXPECT_STREQ(text, SWARM_VERSION);
}

TEST(SwarmExe, ItsManifestMakesItDpiAwarePerMonitor) {
  Image image;
  ASSERT_TRUE(image.module);
  const std::string manifest = image.resource(RT_MANIFEST, 1);
  EXPECT_NE(manifest.find("<dpiAwareness"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("PerMonitorV2"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("true/pm"), std::string::npos) << manifest;
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  exePath = SWARM_EXE;
  // Under Wine a path of the Linux side is reached through drive Z:.
  if (exePath.rfind('/', 0) == 0) exePath = "Z:" + exePath;
  return RUN_ALL_TESTS();
}
