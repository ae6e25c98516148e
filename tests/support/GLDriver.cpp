/*
 * Collects the paths of loaded libraries whose name contains _dri.so, then reopens each with
 * RTLD_NOLOAD, which loads nothing new, and RTLD_NODELETE, which makes a later dlclose leave it
 * mapped.
 */
#include "GLDriver.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

void keepGLDriverLoaded() {
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        const char* name = info->dlpi_name;
        if (name && std::strstr(name, "_dri.so")) {
          static_cast<std::vector<std::string>*>(out)->push_back(name);
        }
        return 0;
      },
      &drivers);
  for (const std::string& path : drivers)
    dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
