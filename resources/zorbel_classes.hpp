#pragma once
// The class table of the main library: every public class with its identifiers and how it
// may be created. Classes become creatable through a factory in the library's descriptor
// (library/zorbel_library.cpp) once they are implemented.

#include <string_view>
#include <vector>

#include "frame/typeinfo.hpp"

namespace zorbel {

const std::vector<ClassIdentity>& zorbelClassIdentities();
// The row of a class, found without letter case; raises 429 for a name the table lacks.
const ClassIdentity& zorbelIdentity(std::string_view className);

}  // namespace zorbel
