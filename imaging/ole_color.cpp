#include "imaging/ole_color.hpp"

#include "platform/gdi/sys_colors.hpp"

namespace zorbel::imaging {

gdi::ColorRef translateOleColor(int32_t color) {
    const auto value = static_cast<uint32_t>(color);
    const uint32_t kind = value >> 24;
    if (kind == 0x80) {
        const uint32_t index = value & 0x00FFFFFFu;
        if (index >= static_cast<uint32_t>(gdi::kSysColorCount)) return gdi::kInvalidColor;
        return gdi::getSysColor(static_cast<int>(index));
    }
    if (kind == 0x00 || kind == 0x02) return value & 0x00FFFFFFu;
    return gdi::kInvalidColor;  // palette indexes (0x01) need a palette; other kinds name nothing
}

}  // namespace zorbel::imaging
