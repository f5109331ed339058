/*
 * Wraps the library's dispatch entry: create finds a class by program identifier and returns its
 * dispatch interface, raising kCannotCreateObject for an unknown one; get, let and call pass kGet,
 * kLet or kMethod to invokeDispatch.
 */
#include "apps/zorbel-jukebox/host.hpp"

#include "library/zorbel_library.hpp"

namespace zorbel::host {

ObjectRef create(const std::string& progId) {
    const ClassIdentity* identity = zorbelLibrary().findByProgId(progId);
    if (!identity) throw Error::runtime(err::kCannotCreateObject);
    return ObjectRef(zorbelLibrary().create(*identity)->asDispatch());
}

Variant get(const ObjectRef& object, const std::string& member, Args args) {
    return invokeDispatch(object.get(), member, com::kGet, args);
}

void let(const ObjectRef& object, const std::string& member, Variant value) {
    Args args = {std::move(value)};
    invokeDispatch(object.get(), member, com::kLet, args);
}

Variant call(const ObjectRef& object, const std::string& member, Args args) {
    return invokeDispatch(object.get(), member, com::kMethod, args);
}

// Takes args by reference so values written into out-parameters reach the caller, whereas call's
// by-value copy discards them.
Variant callWithResults(const ObjectRef& object, const std::string& member, Args& args) {
    return invokeDispatch(object.get(), member, com::kMethod, args);
}

}  // namespace zorbel::host
