// SPDX-License-Identifier: MIT
// A program that loads a plugin with dlopen and runs its check; it links nothing of Kestrova.
//   plugin_host PLUGIN.so SKIN.kvs
#include <dlfcn.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PLUGIN.so SKIN.kvs\n", argv[0]);
        return 2;
    }
    void* plugin = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (plugin == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    using TCheck = int (*)(const char*);
    auto check = reinterpret_cast<TCheck>(dlsym(plugin, "kestrova_plugin_check"));
    if (check == nullptr) {
        std::fprintf(stderr, "%s has no kestrova_plugin_check\n", argv[1]);
        dlclose(plugin);
        return 1;
    }
    const int status = check(argv[2]);
    dlclose(plugin);
    return status;
}
