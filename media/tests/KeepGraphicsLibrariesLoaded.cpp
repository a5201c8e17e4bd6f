#include <dlfcn.h>

#include <initializer_list>

namespace {

// SDL unloads OpenGL and Mesa's driver when its video side stops; what they keep until exit is
// then reported against an unknown module, beyond any suppression. Held loaded, it is named.
struct KeepGraphicsLibrariesLoaded {
  KeepGraphicsLibrariesLoaded() {
    for (const char* library : {"libGL.so.1", "libGLX_mesa.so.0", "libglapi.so.0",
                                "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
      dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
  }
} keepGraphicsLibrariesLoaded;

}  // namespace
