// .reg files of any bytes: parsing raises a clear error or gives changes; the keys and values
// the changes make, exported and imported again, are the same keys and values.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/registry_tree.hpp"
#include "platform/registry/reg_file.hpp"

namespace {

namespace detail = zorbel::registry::detail;
using zorbel::registry::Hive;

detail::Key treeOf(Hive hive, const std::vector<detail::RegChange>& changes) {
    detail::Key root;
    detail::applyRegChanges(hive, changes, root);
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<detail::RegChange> changes;
    try {
        changes = detail::parseRegFile(bytes, "input");
    } catch (const zorbel::Error&) {
        return 0;
    }
    for (Hive hive : {Hive::ClassesRoot, Hive::CurrentUser, Hive::LocalMachine}) {
        const detail::Key first = treeOf(hive, changes);
        std::string exported;
        try {
            exported = detail::formatRegFile(hive, {}, first);
        } catch (const zorbel::Error& e) {
            if (e.number() == detail::kBadRegFileError) continue;  // a name the format cannot hold
            throw;
        }
        const detail::Key second = treeOf(hive, detail::parseRegFile(exported, "exported"));  // must not raise
        zorbel::fuzz::requireSameTree(first, second);
    }
    return 0;
}
