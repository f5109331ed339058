#pragma once
// API: the remote-control library's one class. It drives the outside player through its
// windows (looked up anew by every call), starts it from its registered open command, hands
// it files on its command line, and reads ID3v1 tags of MP3 files. It holds no state.

#include <cstdint>
#include <optional>
#include <string>

#include "frame/object.hpp"
#include "remote/winamp_window.hpp"

namespace zorbel::remote {

class API final : public Dispatchable<API> {
public:
    static const ClassInfo& typeInfo();

    std::string GetAlbum(std::string& mp3File);
    std::string GetBand(std::string& mp3File);
    std::string GetComment(std::string& mp3File);
    std::string GetSongGenre(std::string& mp3File);
    std::string GetSongYear(std::string& mp3File);
    std::string GetSongName(std::string& mp3File);

    bool AboutWinAmpDLG();
    int32_t CurPos();
    int32_t CLSPlayList();
    int32_t GetTrackSamples();
    int32_t GetTrackBits();
    int32_t GetPlayListLength();
    int32_t GetCurPlayListTrack();
    bool FWDWinAmp();
    int32_t KillWinAmp();
    bool RWDWinAmp();
    int32_t GetTrackLength();
    bool GoToTime(int32_t& time);
    bool HideWinAmp();
    int16_t WinAmpIsPlaying();
    bool PopUpKntMenu();
    bool OpenTagEditorDLG();
    bool FileOpenDLG();
    bool PauseWinAmpPlay();
    void LoadFile(std::string& mpegFile);
    bool SetVolume(int16_t& level);
    bool ShowWinAmp();
    bool JumpToTimeDLG();
    bool PrefWinAmpDLG();
    bool JupToFileDLG();
    bool StartWinAmp();
    bool StopWinAmpPlay();
    bool StartWinAmpPlay();
    std::string WinAmpPfad();

private:
    // The main window, starting the player first when there is none.
    std::optional<WinampWindow> ensureRunning();
    int32_t query(intptr_t argument, intptr_t request);
    bool command(intptr_t number);
    bool commandWhilePlaying(intptr_t number);
};

}  // namespace zorbel::remote
