#include "tools/tools_c.hpp"

#include "frame/class_builder.hpp"
#include "resources/zorbel_classes.hpp"
#include "imaging/color_math.hpp"
#include "imaging/gradient.hpp"
#include "jukebox/genre_table.hpp"

namespace zorbel::tools {

// Slot positions of the members, in the order of the class's interface.
namespace slot {
constexpr int32_t kGetMCIErrorDesc = 0;
constexpr int32_t kPlaySound = 1;
constexpr int32_t kMCIPromptSendString = 2;
constexpr int32_t kGetWaveInfo = 9;
constexpr int32_t kHLSToRGB = 3;
constexpr int32_t kRGBToHLS = 4;
constexpr int32_t kCaptureWindowContents = 5;
constexpr int32_t kGetBitmapInfoMain = 6;
constexpr int32_t kShowPictureCentered = 7;
constexpr int32_t kEncodeMP3 = 8;
constexpr int32_t kDrawGradient = 10;
constexpr int32_t kGetColorFromSysColorID = 11;
constexpr int32_t kTestToolsC = 12;
constexpr int32_t kGetDirectXVersion = 13;
constexpr int32_t kInstallDirectX = 14;
constexpr int32_t kWindowAnimate = 15;
constexpr int32_t kLoadPicturePCX = 16;
constexpr int32_t kWriteTrueColorIcon = 17;
constexpr int32_t kSaveBitmapHandle = 18;
constexpr int32_t kGetDisplayResolution = 19;
constexpr int32_t kGetDesktopResolution = 20;
constexpr int32_t kGetDisplayDepth = 21;
constexpr int32_t kGetDisplayFrequency = 22;
constexpr int32_t kSetDisplayMode = 23;
constexpr int32_t kGetID3GenreName = 24;
constexpr int32_t kGetID3GenreList = 25;
}

const ClassInfo& ToolsC::typeInfo() {
    using P = Param;
    static const ClassInfo info = ClassBuilder<ToolsC>("ToolsC", &zorbelIdentity("ToolsC"))
                                      .atSlot(slot::kGetMCIErrorDesc)
                                      .method("GetMCIErrorDesc", &ToolsC::GetMCIErrorDesc, {"errorCode"})
                                      .atSlot(slot::kPlaySound)
                                      .method("PlaySound", &ToolsC::PlaySound,
                                              {"File", Param::opt("InBackground", Variant(false)),
                                               Param::opt("PlayLoop", Variant(false))})
                                      .atSlot(slot::kMCIPromptSendString)
                                      .method("MCIPromptSendString", &ToolsC::MCIPromptSendString, {"MCIString"})
                                      .atSlot(slot::kHLSToRGB)
                                      .method("HLSToRGB", &ToolsC::HLSToRGB, {"h", "s", "l", "R", "g", "b"})
                                      .atSlot(slot::kRGBToHLS)
                                      .method("RGBToHLS", &ToolsC::RGBToHLS, {"R", "g", "b", "h", "s", "l"})
                                      .atSlot(slot::kGetWaveInfo)
                                      .method("GetWaveInfo", &ToolsC::GetWaveInfo, {"Filename", "InfoStruct"})
                                      .atSlot(slot::kCaptureWindowContents)
                                      .method("CaptureWindowContents", &ToolsC::CaptureWindowContents)
                                      .atSlot(slot::kGetBitmapInfoMain)
                                      .method("GetBitmapInfoMain", &ToolsC::GetBitmapInfoMain,
                                              {"File", "Width", "Height", "Depth"})
                                      .atSlot(slot::kShowPictureCentered)
                                      .method("ShowPictureCentered", &ToolsC::ShowPictureCentered,
                                              {"PictureFile", P::opt("SoundFile", ""), P::opt("Seconds", 0),
                                               P::opt("AllowCanceling", true), P::opt("ShowModal", false)})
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
                                      .atSlot(slot::kLoadPicturePCX)
                                      .method("LoadPicturePCX", &ToolsC::LoadPicturePCX, {"Filename"})
                                      .atSlot(slot::kWriteTrueColorIcon)
                                      .method("WriteTrueColorIcon", &ToolsC::WriteTrueColorIcon,
                                              {"Filename", "Icons"})
                                      .atSlot(slot::kSaveBitmapHandle)
                                      .method("SaveBitmapHandle", &ToolsC::SaveBitmapHandle,
                                              {"hBitmap", "Filename", Param::opt("Width"), Param::opt("Height"),
                                               Param::opt("DestroyHandle")})
                                      .atSlot(slot::kGetDirectXVersion)
                                      .method("GetDirectXVersion", &ToolsC::GetDirectXVersion, {"Major", "Minor"})
                                      .atSlot(slot::kInstallDirectX)
                                      .method("InstallDirectX", &ToolsC::InstallDirectX,
                                              {P::opt("hwnd", 0), P::opt("DirectXSourcePath", ""),
                                               P::opt("InstallCoreFilesOnly", false), P::opt("TestRun", false)})
                                      .atSlot(slot::kWindowAnimate)
                                      .method("WindowAnimate", &ToolsC::WindowAnimate,
                                              {"hwnd", "Appear", "Effect", P::opt("Flags", 0),
                                               P::opt("Duration", 1000)})
                                      .atSlot(slot::kGetDisplayResolution)
                                      .method("GetDisplayResolution", &ToolsC::GetDisplayResolution,
                                              {"ResH", "ResV", P::opt("hDC", 0)})
                                      .atSlot(slot::kGetDesktopResolution)
                                      .method("GetDesktopResolution", &ToolsC::GetDesktopResolution,
                                              {"ResH", "ResV", P::opt("hDC", 0)})
                                      .atSlot(slot::kGetDisplayDepth)
                                      .method("GetDisplayDepth", &ToolsC::GetDisplayDepth, {P::opt("hDC", 0)})
                                      .atSlot(slot::kGetDisplayFrequency)
                                      .method("GetDisplayFrequency", &ToolsC::GetDisplayFrequency,
                                              {P::opt("hDC", 0)})
                                      .atSlot(slot::kSetDisplayMode)
                                      .method("SetDisplayMode", &ToolsC::SetDisplayMode,
                                              {P::opt("ResH", -1), P::opt("ResV", -1), P::opt("BitDepth", -1),
                                               P::opt("Frequency", -1), P::opt("RequiresRestart"),
                                               P::opt("ErrDesc"), P::opt("Flags", 0)})
                                      .atSlot(slot::kGetID3GenreName)
                                      .method("GetID3GenreName", &ToolsC::GetID3GenreName, {"Index"})
                                      .atSlot(slot::kGetID3GenreList)
                                      .method("GetID3GenreList", &ToolsC::GetID3GenreList)
                                      .build();
    return info;
}

void ToolsC::HLSToRGB(float& h, float& s, float& l, int32_t& R, int32_t& g, int32_t& b) {
    imaging::hlsToRgb(h, s, l, R, g, b);
}

void ToolsC::RGBToHLS(int32_t& R, int32_t& g, int32_t& b, float& h, float& s, float& l) {
    imaging::rgbToHls(R, g, b, h, s, l);
}

void ToolsC::DrawGradient(int32_t& lDestHDC, int32_t& lDestWidth, int32_t& lDestHeight, int32_t& lStartColor,
                          int32_t& lEndColor, int16_t& iStyle) {
    imaging::drawGradient(lDestHDC, lDestWidth, lDestHeight, lStartColor, lEndColor, iStyle);
}

int32_t ToolsC::GetColorFromSysColorID(std::string SysColorID) { return imaging::colorFromSysColorId(SysColorID); }

std::string ToolsC::GetID3GenreName(int16_t index) { return jukebox::genreName(index); }

Ref<Collection> ToolsC::GetID3GenreList() {
    Ref<Collection> list = makeCollection();
    for (std::string& name : jukebox::genreNames()) list->items().add(Variant(std::move(name)));
    return list;
}

}  // namespace zorbel::tools
