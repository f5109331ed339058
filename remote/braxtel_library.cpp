/*
 * Describes the remote-control library to the server code. It keeps one static class table whose
 * single row names API with its class and interface identifiers, offers a lookup in that table by
 * class name, and builds a descriptor that links the table to the factory creating API objects.
 */
#include "remote/braxtel_library.hpp"

#include "frame/text.hpp"
#include "remote/api.hpp"

namespace zorbel::remote {

namespace {

const std::vector<ClassIdentity>& braxtelClassIdentities() {
    static const std::vector<ClassIdentity> table = {
        {.name = "API",
         .clsid = com::Guid::of("{E7B1874E-CB29-4AC4-800A-DC5C156BEC9B}"),
         .iid = com::Guid::of("{422788FC-825C-41AB-8CB0-9855AFC9846F}")},
    };
    return table;
}

}  // namespace

const ClassIdentity& braxtelIdentity(std::string_view className) {
    for (const ClassIdentity& c : braxtelClassIdentities()) {
        if (text::equalsNoCase(c.name, className)) return c;
    }
    throw Error(err::kCannotCreateObject, "No class " + std::string(className) + " in the class table");
}

// Built once, on the first call. classes points at the function-local static table, so the pointer
// stays valid for the life of the process.
const LibraryInfo& braxtelLibrary() {
    static const LibraryInfo library = [] {
        LibraryInfo l;
        l.typeLibName = "Braxtel";
        l.libid = com::Guid::of("{49D50CE7-6513-4D50-9AE1-78173F7AE442}");
        l.version = "2.0";
        l.help = "Braxtel";
        l.classes = &braxtelClassIdentities();
        l.factories = {{"API", &createObject<API>}};
        return l;
    }();
    return library;
}

}  // namespace zorbel::remote
