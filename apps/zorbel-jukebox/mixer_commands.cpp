// The jukebox host's mixer subcommands: the whole mixer tree, and the master volume of the
// software mixer. Like every command they walk the objects through the dispatch entry only.

#include <cstdio>
#include <string>
#include <vector>

#include "apps/zorbel-jukebox/commands.hpp"
#include "apps/zorbel-jukebox/host.hpp"

namespace zorbel::host {

namespace {

// kUniform is tested as a bit of ControlFlags and kCustomClass compared with ControlClass; the two
// type values are compared with ControlType to find the speakers' volume and mute controls.
constexpr int32_t kUniform = 1;           // mcfUniform
constexpr int32_t kCustomClass = 0;       // mccCustom
constexpr int32_t kVolumeType = 0x50030001;  // mctVolume
constexpr int32_t kMuteType = 0x20010002;    // mctMute

// Indents by two spaces per depth level, with %*s padding an empty string to that width.
void print(int depth, const std::string& line) { std::printf("%*s%s\n", 2 * depth, "", line.c_str()); }

// Prints eight upper-case hex digits after 0x; the unsigned cast shows a negative value as its bit
// pattern, so -1 gives 0xFFFFFFFF, and the 16-byte buffer holds those 10 characters and the
// terminator.
std::string hex(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<uint32_t>(value));
    return text;
}

int32_t number(const ObjectRef& object, const char* member) { return get(object, member).toLong(); }
std::string text(const ObjectRef& object, const char* member) { return get(object, member).toString(); }

// The items of a collection object, in order.
std::vector<ObjectRef> items(const ObjectRef& collection) {
    std::vector<ObjectRef> out;
    const int32_t count = number(collection, "Count");
    // Collections are indexed from 1 to Count with a long index, and Count is read once before the
    // loop.
    for (int32_t i = 1; i <= count; ++i) out.push_back(get(collection, "Item", {Variant::longValue(i)}).toObject());
    return out;
}

// A control's values: one per channel of the line, one for a uniform control, none for a custom one.
std::string controlValues(const ObjectRef& control, int32_t lineChannels) {
    if (number(control, "ControlClass") == kCustomClass) return "(no values)";
    // A uniform control reports one value for all channels; otherwise there is one value per
    // channel of its line, so a two-channel line with flags 0 prints two values such as "32768
    // 32768".
    const int32_t channels = (number(control, "ControlFlags") & kUniform) ? 1 : lineChannels;
    std::string values;
    for (int32_t c = 1; c <= channels; ++c) {
        if (c > 1) values += ' ';
        values += std::to_string(call(control, "GetChannelValue", {Variant::longValue(c)}).toLong());
    }
    return values;
}

void printControls(int depth, const ObjectRef& line, int32_t lineChannels) {
    const ObjectRef controls = get(line, "MControls").toObject();
    for (const ObjectRef& control : items(controls)) {
        std::string line = "control " + std::to_string(number(control, "ControlID")) + " \"" + text(control, "Name") +
                           "\" type " + hex(number(control, "ControlType")) + " class " +
                           hex(number(control, "ControlClass")) + " flags " + std::to_string(number(control, "ControlFlags"));
        // Shown only when positive, so controls without multiple items keep a short line.
        const int32_t items = number(control, "MultipleItemsCount");
        if (items > 0) line += " items " + std::to_string(items);
        print(depth, line + ": " + controlValues(control, lineChannels));
    }
}

std::string describeLine(const ObjectRef& line) {
    return "\"" + text(line, "Name") + "\" line " + hex(number(line, "LineID")) + " component " +
           std::to_string(number(line, "ComponentType")) + ", " + std::to_string(number(line, "Channels")) + " channels";
}

void printMixer(const ObjectRef& mixer) {
    print(0, "mixer " + std::to_string(number(mixer, "Index")) + " \"" + text(mixer, "ProductName") + "\" manufacturer " +
                 std::to_string(number(mixer, "ManufacturerID")) + " product " + std::to_string(number(mixer, "ProductID")) +
                 " driver " + text(mixer, "DriverVersion") + ", " + std::to_string(number(mixer, "DestinationsCount")) +
                 " destinations");
    // The collection holds the mixer handle the objects below use: keep it while walking.
    const ObjectRef destinations = get(mixer, "Destinations").toObject();
    // Depths: the mixer at 0, each destination at 1, its controls and sources at 2, and each
    // source's controls at 3.
    for (const ObjectRef& destination : items(destinations)) {
        print(1, "destination " + std::to_string(number(destination, "Index")) + " " + describeLine(destination));
        printControls(2, destination, number(destination, "Channels"));
        const ObjectRef lines = get(destination, "Lines").toObject();
        for (const ObjectRef& source : items(lines)) {
            print(2, "source " + std::to_string(number(source, "Index")) + " " + describeLine(source));
            printControls(3, source, number(source, "Channels"));
        }
    }
}

// The control of this type on the software mixer's speakers.
ObjectRef speakersControl(const ObjectRef& destinations, int32_t type) {
    // The first destination is taken as the speakers; the first control of the requested type
    // wins, and if none matches kObjectNotSet is raised.
    const ObjectRef speakers = get(destinations, "Item", {Variant::longValue(1)}).toObject();
    for (const ObjectRef& control : items(get(speakers, "MControls").toObject())) {
        if (number(control, "ControlType") == type) return control;
    }
    throw Error::runtime(err::kObjectNotSet);
}

}  // namespace

// Walks every mixer of the Mixers collection in order and prints its whole tree.
int mixerCommand(const Arguments&) {
    const ObjectRef mixers = create("ZorbelKit.Mixers");
    for (const ObjectRef& mixer : items(mixers)) printMixer(mixer);
    return 0;
}

int volumeCommand(const Arguments& args) {
    // Only the first mixer is used; destinations stays held for both speakersControl lookups, as
    // in printMixer.
    const ObjectRef mixer = get(create("ZorbelKit.Mixers"), "Item", {Variant::longValue(1)}).toObject();
    const ObjectRef destinations = get(mixer, "Destinations").toObject();
    const ObjectRef volume = speakersControl(destinations, kVolumeType);
    if (!args.empty()) {
        size_t used = 0;
        long value = -1;
        // used stays 0 when std::stol throws, so the check below rejects text that is not a
        // number.
        try {
            value = std::stol(args[0], &used);
        } catch (const std::exception&) {
        }
        // Trailing characters fail too: for "123x" used is 3 of 4. Accepted values lie in
        // 0..65535.
        if (used != args[0].size() || value < 0 || value > 65535) {
            std::fprintf(stderr, "usage: zorbel-jukebox volume [0..65535]\n");
            return 2;
        }
        // Writes channel 1 only; a false result exits with 1 before anything is printed.
        if (!call(volume, "SetChannelValue", {Variant::longValue(1), Variant::longValue(static_cast<int32_t>(value))}).toBool()) {
            std::fprintf(stderr, "zorbel-jukebox: the master volume cannot be set\n");
            return 1;
        }
    }
    // Read after any change, so the line shows the new value; the channel count 2 makes a
    // non-uniform volume control print two values, and a non-zero mute value on channel 1 adds
    // "(muted)".
    const ObjectRef mute = speakersControl(destinations, kMuteType);
    std::printf("master volume %s%s\n", controlValues(volume, 2).c_str(),
                call(mute, "GetChannelValue", {Variant::longValue(1)}).toLong() ? " (muted)" : "");
    return 0;
}

}  // namespace zorbel::host
