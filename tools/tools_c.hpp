#pragma once
// ToolsC: the library's box of general helpers. It keeps no state; hosts may call its members
// without creating an object (one shared instance per thread).

#include "frame/collection_object.hpp"
#include "frame/object.hpp"
#include "tools/wav_info.hpp"
#include "imaging/picture_object.hpp"

namespace zorbel::tools {

// The public enumerations of the display members.
const EnumInfo& windowAnimationEffectsInfo();
const EnumInfo& windowAnimationFlagsInfo();
const EnumInfo& displayModeChangeFlagsInfo();

class ToolsC final : public Dispatchable<ToolsC> {
public:
    static const ClassInfo& typeInfo();

    bool TestToolsC() { return true; }

    // Sound and media control helpers (tools_sound.cpp).
    std::string GetMCIErrorDesc(int16_t errorCode);
    void PlaySound(std::string File, bool InBackground, bool PlayLoop);
    std::string MCIPromptSendString(std::string MCIString);
    bool GetWaveInfo(std::string Filename, WAVInfo& InfoStruct);

    // Colour maths and gradients.
    void HLSToRGB(float& h, float& s, float& l, int32_t& R, int32_t& g, int32_t& b);
    void RGBToHLS(int32_t& R, int32_t& g, int32_t& b, float& h, float& s, float& l);
    void DrawGradient(int32_t& lDestHDC, int32_t& lDestWidth, int32_t& lDestHeight, int32_t& lStartColor,
                      int32_t& lEndColor, int16_t& iStyle);
    int32_t GetColorFromSysColorID(std::string SysColorID);

    // Picture file helpers (tools_pictures.cpp).
    void CaptureWindowContents();
    void GetBitmapInfoMain(std::string File, int32_t& Width, int32_t& Height, int32_t& Depth);
    Ref<imaging::PictureObject> LoadPicturePCX(std::string Filename);
    void WriteTrueColorIcon(std::string Filename, Ref<Collection>& Icons);
    bool SaveBitmapHandle(int32_t hBitmap, std::string Filename, Variant Width, Variant Height, Variant DestroyHandle);
    // The centred picture show (tools_picture_show.cpp).
    void ShowPictureCentered(std::string PictureFile, std::string SoundFile, int32_t Seconds, bool AllowCanceling,
                             bool ShowModal);

    // Screen queries, display modes, DirectX setup and window effects (tools_display.cpp).
    void GetDisplayResolution(int32_t& ResH, int32_t& ResV, int32_t hDC);
    void GetDesktopResolution(int32_t& ResH, int32_t& ResV, int32_t hDC);
    int32_t GetDisplayDepth(int32_t hDC);
    int32_t GetDisplayFrequency(int32_t hDC);
    bool SetDisplayMode(int32_t ResH, int32_t ResV, int32_t BitDepth, int32_t Frequency, bool& RequiresRestart,
                        std::string& ErrDesc, int32_t Flags);
    bool GetDirectXVersion(int32_t& Major, int32_t& Minor);
    Variant InstallDirectX(int32_t hwnd, std::string DirectXSourcePath, bool InstallCoreFilesOnly, bool TestRun);
    void WindowAnimate(int32_t hwnd, bool Appear, int32_t Effect, int32_t Flags, int32_t Duration);
    // MP3 encoding through the embedded command-line encoder (tools_encode.cpp).
    bool EncodeMP3(std::string& Filename, int32_t BitRate, bool ConvertToMono);

    std::string GetID3GenreName(int16_t index);
    Ref<Collection> GetID3GenreList();
};

}  // namespace zorbel::tools
