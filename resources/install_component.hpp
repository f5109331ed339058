#pragma once
// The installer of embedded components: writes one of the library's "CUSTOM" resources as a
// file into the system folder, keeps an installed copy that is current, and registers a newly
// written file as a component.

#include <string_view>

namespace zorbel::resources {

// Writes the resource to a "Vantrelz" temporary file, then moves it to <system folder>/<target
// file name>: a missing target is written, an installed target that differs from the resource
// (damaged, older) is replaced, an equal one is kept. With registerComponent, a newly written
// target is registered through the registration line ("regsvr32 /s <target>", run by the
// project's registration program) before the call returns, so its classes can be created at
// once. True when the target holds the component afterwards (written or kept); False when the
// temporary copy cannot be written in full or the target cannot be written (the temporary copy
// is then removed). The registration's own outcome is not checked. An unknown resource raises
// error 326, and failing utility operations raise their errors.
bool installComponent(std::string_view resourceName, std::string_view targetFileName, bool registerComponent);

}  // namespace zorbel::resources
