/*
 * Turns a type's runtime name into readable text for object names and log lines, keeping the raw
 * name when demangling fails.
 */
#include "services/singleton.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace ph::detail {

std::string singletonTypeName(const std::type_info& type, bool qualified) {
    int status = 0;
    // __cxa_demangle hands back a malloc'd buffer, so its owner must release it with free, not
    // delete.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    if (!qualified) {
        auto colons = name.rfind("::");
        if (colons != std::string::npos) name = name.substr(colons + 2);
    }
    return name;
}

}  // namespace ph::detail
