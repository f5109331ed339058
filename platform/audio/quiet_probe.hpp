#pragma once
// Trying the sound device must not fill the user's terminal: on a machine without one, the
// sound libraries would each print their own complaints, where the engine says it once. While
// a QuietProbe lives, the ALSA library's error messages go nowhere; its constructor also turns
// OpenAL Soft's log off (unless the user asked for a level with ALSOFT_LOGLEVEL) before the
// library's first use reads the setting.

namespace zorbel::audio {

class QuietProbe {
public:
    QuietProbe();
    ~QuietProbe();  // ALSA reports errors as before
    QuietProbe(const QuietProbe&) = delete;
    QuietProbe& operator=(const QuietProbe&) = delete;
};

}  // namespace zorbel::audio
