// Preloaded into the program, this minimises its window on SIGUSR1 as a
// minimise button does: glfwIconifyWindow (on Wayland xdg_toplevel's
// set_minimized), called on the main thread at the program's next clear of
// its frame (glClear, which the program calls from the GL library, so that
// a preloaded definition comes first). Test- and benchmark-only: the
// program itself is unchanged.
#include <GLFW/glfw3.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {
volatile sig_atomic_t iconifyRequested = 0;

void requestIconify(int) { iconifyRequested = 1; }

__attribute__((constructor)) void installHandler() {
  struct sigaction action = {};
  action.sa_handler = &requestIconify;
  sigemptyset(&action.sa_mask);
  sigaction(SIGUSR1, &action, nullptr);
}

// Where the program was loaded (its first object).
int noteProgramBase(dl_phdr_info* info, size_t, void* base) {
  *static_cast<ElfW(Addr)*>(base) = info->dlpi_addr;
  return 1;
}

// The function `name` in the program's own symbol table, for a GLFW linked
// into the program (the build's binaries keep the table); null where the
// table does not have it.
void* fromProgramsSymbols(const char* name) {
  const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  void* map =
      fstat(fd, &st) == 0 ? mmap(nullptr, st.st_size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
  close(fd);
  if (map == MAP_FAILED) return nullptr;
  const auto* file = static_cast<const unsigned char*>(map);
  const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(file);
  const auto* sections = reinterpret_cast<const ElfW(Shdr)*>(file + header->e_shoff);
  ElfW(Addr) address = 0;
  for (int i = 0; i < header->e_shnum && !address; ++i) {
    if (sections[i].sh_type != SHT_SYMTAB) continue;
    const auto* symbols = reinterpret_cast<const ElfW(Sym)*>(file + sections[i].sh_offset);
    const char* names =
        reinterpret_cast<const char*>(file + sections[sections[i].sh_link].sh_offset);
    const size_t count = sections[i].sh_size / sizeof(ElfW(Sym));
    for (size_t s = 0; s < count; ++s) {
      if (ELF64_ST_TYPE(symbols[s].st_info) == STT_FUNC && symbols[s].st_value &&
          std::strcmp(names + symbols[s].st_name, name) == 0) {
        address = symbols[s].st_value;
        break;
      }
    }
  }
  munmap(map, st.st_size);
  if (!address) return nullptr;
  ElfW(Addr) base = 0;
  dl_iterate_phdr(&noteProgramBase, &base);
  return reinterpret_cast<void*>(base + address);
}

// GLFW's function `name`: from GLFW's shared library, or from the program
// that GLFW is linked into.
template <typename Fn>
Fn glfwFunction(const char* name) {
  void* f = dlsym(RTLD_DEFAULT, name);
  return reinterpret_cast<Fn>(f ? f : fromProgramsSymbols(name));
}
}  // namespace

extern "C" void glClear(GLbitfield mask) {
  static const auto clear = reinterpret_cast<void (*)(GLbitfield)>(dlsym(RTLD_NEXT, "glClear"));
  if (iconifyRequested) {
    iconifyRequested = 0;
    static const auto current = glfwFunction<GLFWwindow* (*)()>("glfwGetCurrentContext");
    static const auto iconify = glfwFunction<void (*)(GLFWwindow*)>("glfwIconifyWindow");
    if (GLFWwindow* window = current ? current() : nullptr) {
      if (iconify) iconify(window);
    }
  }
  clear(mask);
}
