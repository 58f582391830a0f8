/*
 * Goes through the loaded shared objects and reopens each one with /dri/ in its path, dropping the
 * handle so the reference stays.
 */
#include "engine/render/driver_pin.h"

#include <dlfcn.h>
#include <link.h>

#include <string>

namespace engine::render {

void PinGlDrivers() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
        if (name.find("/dri/") != std::string::npos) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
        return 0;
      },
      nullptr);
}

}  // namespace engine::render
