/*
 * Builds ToolsC's dispatch description and implements its simple members as forwards to the
 * imaging and jukebox helpers. typeInfo pins each member to a fixed slot number before its method
 * entry. Parameter names and optional defaults are declared in the same chain. The description is
 * built once, on the first call, and reused after that.
 */
#include "tools/tools_c.hpp"

#include "frame/class_builder.hpp"
#include "resources/zorbel_classes.hpp"
#include "imaging/color_math.hpp"
#include "imaging/gradient.hpp"
#include "jukebox/genre_table.hpp"

namespace zorbel::tools {

// Slot positions of the members, in the order of the class's interface.
namespace slot {
// The numbers leave gaps (5–7, 9, 13–23); this builder puts no member at those positions.
constexpr int32_t kHLSToRGB = 3;
constexpr int32_t kRGBToHLS = 4;
constexpr int32_t kEncodeMP3 = 8;
constexpr int32_t kDrawGradient = 10;
constexpr int32_t kGetColorFromSysColorID = 11;
constexpr int32_t kTestToolsC = 12;
constexpr int32_t kGetID3GenreName = 24;
constexpr int32_t kGetID3GenreList = 25;
}

const ClassInfo& ToolsC::typeInfo() {
    // Each atSlot applies to the method entry that follows it. EncodeMP3 gets BitRate 128 and
    // ConvertToMono false when the caller leaves them out.
    static const ClassInfo info = ClassBuilder<ToolsC>("ToolsC", &zorbelIdentity("ToolsC"))
                                      .atSlot(slot::kHLSToRGB)
                                      .method("HLSToRGB", &ToolsC::HLSToRGB, {"h", "s", "l", "R", "g", "b"})
                                      .atSlot(slot::kRGBToHLS)
                                      .method("RGBToHLS", &ToolsC::RGBToHLS, {"R", "g", "b", "h", "s", "l"})
                                      .atSlot(slot::kEncodeMP3)
                                      .method("EncodeMP3", &ToolsC::EncodeMP3,
                                              {"Filename", Param::opt("BitRate", 128),
                                               Param::opt("ConvertToMono", false)})
                                      .atSlot(slot::kDrawGradient)
                                      .method("DrawGradient", &ToolsC::DrawGradient,
                                              {"lDestHDC", "lDestWidth", "lDestHeight", "lStartColor",
                                               "lEndColor", "iStyle"})
                                      .atSlot(slot::kGetColorFromSysColorID)
                                      .method("GetColorFromSysColorID", &ToolsC::GetColorFromSysColorID,
                                              {"SysColorID"})
                                      .atSlot(slot::kTestToolsC)
                                      .method("TestToolsC", &ToolsC::TestToolsC)
                                      .atSlot(slot::kGetID3GenreName)
                                      .method("GetID3GenreName", &ToolsC::GetID3GenreName, {"Index"})
                                      .atSlot(slot::kGetID3GenreList)
                                      .method("GetID3GenreList", &ToolsC::GetID3GenreList)
                                      .build();
    // A function-local static is built once, even when several threads call at the same time.
    return info;
}

void ToolsC::HLSToRGB(float& h, float& s, float& l, int32_t& R, int32_t& g, int32_t& b) {
    // All six arguments are references, so the R, g and b the helper writes reach the caller.
    imaging::hlsToRgb(h, s, l, R, g, b);
}

void ToolsC::RGBToHLS(int32_t& R, int32_t& g, int32_t& b, float& h, float& s, float& l) {
    imaging::rgbToHls(R, g, b, h, s, l);
}

void ToolsC::DrawGradient(int32_t& lDestHDC, int32_t& lDestWidth, int32_t& lDestHeight, int32_t& lStartColor,
                          int32_t& lEndColor, int16_t& iStyle) {
    // The handle and colours are passed through as the caller gave them; the helper interprets
    // them.
    imaging::drawGradient(lDestHDC, lDestWidth, lDestHeight, lStartColor, lEndColor, iStyle);
}

int32_t ToolsC::GetColorFromSysColorID(std::string SysColorID) { return imaging::colorFromSysColorId(SysColorID); }

std::string ToolsC::GetID3GenreName(int16_t index) { return jukebox::genreName(index); }

Ref<Collection> ToolsC::GetID3GenreList() {
    Ref<Collection> list = makeCollection();
    // Each name is moved into a Variant and added in the order genreNames yields it, so positions
    // in the collection follow that order.
    for (std::string& name : jukebox::genreNames()) list->items().add(Variant(std::move(name)));
    return list;
}

}  // namespace zorbel::tools
