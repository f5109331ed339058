#pragma once
// The song's progress for the person watching: on a terminal one line rewritten in place, in
// a log or pipe a plain line each time the text changes.

#include <string>

namespace zorbel::host {

class ProgressLine {
public:
    // Decides by the standard output whether it is a terminal.
    ProgressLine();
    explicit ProgressLine(bool terminal) : terminal_(terminal) {}

    void show(const std::string& text);
    // Ends the line, so that what is printed next starts on a line of its own.
    void finish();

private:
    bool terminal_;
    bool open_ = false;
    std::string shown_;
};

// "m:ss" for seconds, "?:??" when unknown (negative).
std::string clockText(double seconds);
// The progress text: "position / length" as clock times, or as song positions (orders) for
// tracker modules, whose position and length count those.
std::string progressText(double position, double length, bool inOrders);

}  // namespace zorbel::host
