// ToolsC.ShowPictureCentered: a picture alone in a window centred on the screen, optionally
// with a sound, until a click, Escape, a timer or the end of the sound hides it.

#include "platform/system/file_ops.hpp"
#include "platform/window/pump.hpp"
#include "tools/show_picture_form.hpp"
#include "tools/tools_c.hpp"

namespace zorbel::tools {

namespace {

// Plays the show's sound through ToolsC.PlaySound, reached by name so that the show works
// with whatever sound player the class offers; every failure of the sound is ignored.
void playShowSound(ToolsC& tools, const std::string& file, bool inBackground) {
    try {
        tools.invoke("PlaySound", com::kMethod, {Variant(file), Variant(inBackground), Variant(false)});
    } catch (const Error&) {}
}

}  // namespace

void ToolsC::ShowPictureCentered(std::string PictureFile, std::string SoundFile, int32_t Seconds, bool AllowCanceling,
                                 bool ShowModal) {
    if (!system::fileExists(PictureFile)) return;
    ShowPictureForm form;
    form.loadPicture(PictureFile);
    form.centreOnScreen();
    if (ShowModal) AllowCanceling = true, Seconds = 0;
    form.setAllowCanceling(AllowCanceling);
    const bool withSound = system::fileExists(SoundFile);
    if (Seconds >= 1) {
        form.startTimer(int64_t{Seconds} * 1000);
        form.show();
        if (withSound) playShowSound(*this, SoundFile, true);
    } else if (ShowModal) {
        if (withSound) playShowSound(*this, SoundFile, true);
        window::runModal(form.handle());
    } else {
        form.show();
        window::pumpOnce();
        if (withSound) {
            form.setAllowCanceling(false);
            playShowSound(*this, SoundFile, false);
            form.hide();
        } else {
            form.setAllowCanceling(true);
        }
    }
    window::runUntil([&] { return !form.visible(); });
}

}  // namespace zorbel::tools
