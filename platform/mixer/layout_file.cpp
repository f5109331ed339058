/*
 * Turns a mixer layout document into mixer models and then into stored mixer devices. readLayout
 * first parses the JSON with the strict reader. LayoutReader then walks the tree from the top
 * down, through mixers, destination lines, their source lines and the controls of each line,
 * checking fields, types, ranges, counts and identifiers, and it throws a LayoutFailure with a
 * "line:column: path: reason" message at the first problem. loadLayoutFile reads the file, runs
 * readLayout and wraps each model in a StoredMixer. On any failure it writes one line to standard
 * error and returns no devices, so a bad file never yields a partial list.
 */
#include "platform/mixer/layout_file.hpp"

#include <cstdio>
#include <initializer_list>
#include <unordered_set>

#include "platform/mixer/json_reader.hpp"
#include "platform/os/whole_file.hpp"

namespace zorbel::mixerapi {

namespace {

using json::Value;

// Carries the finished message out of the nested readers; readLayout catches it.
struct LayoutFailure {
    std::string message;
};

// Holds the identifier sets of the mixer being read; each mixer() call empties them before reading
// its lines.
class LayoutReader {
public:
    // Only "mixers" is allowed at the top level, and a missing mixers field gives an empty list,
    // not an error. Paths read like mixers[2].destinations[0].controls[1].
    std::vector<MixerModel> document(const Value& root) {
        const json::Members& fields = object(root, "the document");
        known(fields, {"mixers"}, "");
        std::vector<MixerModel> mixers;
        if (const Value* list = field(fields, "mixers")) {
            const auto& items = array(*list, "mixers");
            for (size_t i = 0; i < items.size(); ++i) mixers.push_back(mixer(items[i], "mixers[" + std::to_string(i) + "]"));
        }
        return mixers;
    }

private:
    // Places the error at the given value and adds the dotted path, e.g. "7:15:
    // mixers[0].productID: number out of range -32768 .. 65535".
    [[noreturn]] static void fail(const Value& at, const std::string& path, const std::string& reason) {
        throw LayoutFailure{std::to_string(at.place.line) + ":" + std::to_string(at.place.column) + ": " + path + ": " +
                            reason};
    }

    // The empty path stands for the document itself, so top-level fields get no leading dot.
    static std::string join(const std::string& path, const std::string& name) {
        return path.empty() ? name : path + "." + name;
    }

    static const json::Members& object(const Value& value, const std::string& path) {
        if (auto* members = std::get_if<json::Members>(&value.data)) return *members;
        fail(value, path, std::string("expected an object, found ") + value.kindName());
    }
    static const std::vector<Value>& array(const Value& value, const std::string& path) {
        if (auto* items = std::get_if<std::vector<Value>>(&value.data)) return *items;
        fail(value, path, std::string("expected a list, found ") + value.kindName());
    }
    // Returns the first member of that name, and the parser already refuses repeated names;
    // nullptr means the field is absent.
    static const Value* field(const json::Members& fields, std::string_view name) {
        for (const json::Member& member : fields) {
            if (member.name == name) return &member.value;
        }
        return nullptr;
    }
    // Every member name must appear in names; the error points at the unknown member's value,
    // since names carry no place of their own.
    static void known(const json::Members& fields, std::initializer_list<std::string_view> names,
                      const std::string& path) {
        for (const json::Member& member : fields) {
            bool found = false;
            for (std::string_view name : names) found = found || member.name == name;
            if (!found) fail(member.value, join(path, member.name), "unknown field");
        }
    }

    // An integer of the given range; omitted fields are 0.
    static int64_t integer(const json::Members& fields, std::string_view name, const std::string& path, int64_t low,
                           int64_t high) {
        // An absent field skips the range check entirely and reads as 0.
        const Value* value = field(fields, name);
        if (!value) return 0;
        return integerValue(*value, join(path, std::string(name)), low, high);
    }
    // The range is checked against the exact 64-bit value, and a number marked out of range fails
    // with the same message.
    static int64_t integerValue(const Value& value, const std::string& path, int64_t low, int64_t high) {
        auto* number = std::get_if<json::Integer>(&value.data);
        if (!number) fail(value, path, std::string("expected an integer, found ") + value.kindName());
        if (number->outOfRange || number->value < low || number->value > high)
            fail(value, path, "number out of range " + std::to_string(low) + " .. " + std::to_string(high));
        return number->value;
    }
    // The range covers both the signed and the unsigned 32-bit readings, so -1 and 4294967295 are
    // both accepted and both become 0xFFFFFFFF after the cast.
    static uint32_t dword(const json::Members& fields, std::string_view name, const std::string& path) {
        return static_cast<uint32_t>(integer(fields, name, path, INT32_MIN, UINT32_MAX));
    }
    // The same for 16 bits: -1 and 65535 both become 65535.
    static uint16_t word(const json::Members& fields, std::string_view name, const std::string& path) {
        return static_cast<uint16_t>(integer(fields, name, path, INT16_MIN, UINT16_MAX));
    }
    // Presence is checked first so that the error names the owning object and its path; the value
    // itself then goes through the usual dword range check.
    static uint32_t required(const json::Members& fields, std::string_view name, const Value& owner,
                             const std::string& path) {
        if (!field(fields, name)) fail(owner, path, "missing " + std::string(name));
        return dword(fields, name, path);
    }
    // An absent field leaves out untouched; a present one must be a JSON text and is written by
    // setFieldText into the fixed-size record field.
    static void text(const json::Members& fields, std::string_view name, const std::string& path, std::span<char> out) {
        const Value* value = field(fields, name);
        if (!value) return;
        auto* string = std::get_if<std::string>(&value->data);
        if (!string) fail(*value, join(path, std::string(name)), std::string("expected a text, found ") + value->kindName());
        setFieldText(out, *string);
    }
    // An absent field gives nullptr; one that is present but not a list fails with the field's
    // path.
    const std::vector<Value>* list(const json::Members& fields, std::string_view name, const std::string& path) {
        const Value* value = field(fields, name);
        return value ? &array(*value, join(path, std::string(name))) : nullptr;
    }

    // Identifiers need only be unique within one mixer, so both sets are emptied here; within the
    // mixer, line and control identifiers are shared by all destinations and sources. Absent
    // numbers read as 0 and absent texts keep what the MixerModel starts with.
    MixerModel mixer(const Value& value, const std::string& path) {
        const json::Members& fields = object(value, path);
        known(fields, {"manufacturerID", "productID", "driverVersion", "productName", "supportFlags", "destinations"}, path);
        lineIds_.clear();
        controlIds_.clear();
        MixerModel model;
        model.caps.wMid = word(fields, "manufacturerID", path);
        model.caps.wPid = word(fields, "productID", path);
        model.caps.vDriverVersion = dword(fields, "driverVersion", path);
        text(fields, "productName", path, model.caps.szPname);
        model.caps.fdwSupport = dword(fields, "supportFlags", path);
        // Destinations are read with isSource false, so only they may list sources.
        if (auto* destinations = list(fields, "destinations", path)) {
            for (size_t i = 0; i < destinations->size(); ++i)
                model.destinations.push_back(line((*destinations)[i], join(path, "destinations[" + std::to_string(i) + "]"), false));
        }
        return model;
    }

    // Reads one destination or source line; a source may have no sources of its own, so lines are
    // at most two levels deep under a mixer.
    LineModel line(const Value& value, const std::string& path, bool isSource) {
        const json::Members& fields = object(value, path);
        std::initializer_list<std::string_view> names = {
            "lineID", "lineFlags", "userData", "componentType", "channels", "shortName", "name", "mediaType",
            "mediaDeviceID", "mediaManufacturerID", "mediaProductID", "mediaDriverVersion", "mediaProductName",
            "controls", "sources"};
        known(fields, names, path);
        if (isSource && field(fields, "sources")) fail(*field(fields, "sources"), join(path, "sources"), "a source line has no sources");
        LineModel line;
        MIXERLINEA& r = line.record;
        // cbStruct comes from the record type, not from the file.
        r.cbStruct = sizeof(MIXERLINEA);
        r.dwLineID = required(fields, "lineID", value, path);
        // insert() reports false for an identifier already seen in this mixer; the error points at
        // the repeated lineID value.
        if (!lineIds_.insert(r.dwLineID).second) fail(*field(fields, "lineID"), join(path, "lineID"), "duplicate line identifier");
        r.fdwLine = dword(fields, "lineFlags", path);
        r.dwUser = dword(fields, "userData", path);
        r.dwComponentType = dword(fields, "componentType", path);
        // The channel count is read before the controls because each control's value layout is
        // derived from it.
        r.cChannels = dword(fields, "channels", path);
        text(fields, "shortName", path, r.szShortName);
        text(fields, "name", path, r.szName);
        r.Target.dwType = dword(fields, "mediaType", path);
        r.Target.dwDeviceID = dword(fields, "mediaDeviceID", path);
        r.Target.wMid = word(fields, "mediaManufacturerID", path);
        r.Target.wPid = word(fields, "mediaProductID", path);
        r.Target.vDriverVersion = dword(fields, "mediaDriverVersion", path);
        text(fields, "mediaProductName", path, r.Target.szPname);
        if (auto* controls = list(fields, "controls", path)) {
            for (size_t i = 0; i < controls->size(); ++i)
                line.controls.push_back(control((*controls)[i], join(path, "controls[" + std::to_string(i) + "]"), r.cChannels));
        }
        // The local variable named line hides the member function, hence this->line for the
        // recursive call on each source.
        if (auto* sources = list(fields, "sources", path)) {
            for (size_t i = 0; i < sources->size(); ++i)
                line.sources.push_back(this->line((*sources)[i], join(path, "sources[" + std::to_string(i) + "]"), true));
        }
        return line;
    }

    // Order matters here: itemTexts is checked against cMultipleItems, then values is sized from
    // the record and the line's channels, and only then are the given values checked against that
    // size.
    ControlModel control(const Value& value, const std::string& path, uint32_t lineChannels) {
        const json::Members& fields = object(value, path);
        known(fields, {"controlID", "controlType", "controlFlags", "multipleItemsCount", "shortName", "name", "minimum",
                       "maximum", "steps", "itemTexts", "values"},
              path);
        ControlModel control;
        MIXERCONTROLA& r = control.record;
        r.cbStruct = sizeof(MIXERCONTROLA);
        r.dwControlID = required(fields, "controlID", value, path);
        if (!controlIds_.insert(r.dwControlID).second)
            fail(*field(fields, "controlID"), join(path, "controlID"), "duplicate control identifier");
        r.dwControlType = dword(fields, "controlType", path);
        r.fdwControl = dword(fields, "controlFlags", path);
        r.cMultipleItems = dword(fields, "multipleItemsCount", path);
        text(fields, "shortName", path, r.szShortName);
        text(fields, "name", path, r.szName);
        // These also go through dword, so a minimum of -100 passes the range check and is assigned
        // as the uint32 4294967196.
        r.Bounds[0] = dword(fields, "minimum", path);
        r.Bounds[1] = dword(fields, "maximum", path);
        r.Metrics[0] = dword(fields, "steps", path);
        itemTexts(control, fields, path);
        control.values = ControlValues(valueChannelsOf(r, lineChannels), r.cMultipleItems);
        values(control, fields, path);
        return control;
    }

    void itemTexts(ControlModel& control, const json::Members& fields, const std::string& path) {
        auto* texts = list(fields, "itemTexts", path);
        if (!texts) return;
        const std::string textsPath = join(path, "itemTexts");
        // A given itemTexts list needs exactly one text per item, so with cMultipleItems 0 only an
        // empty list passes; when it is omitted the control has no item texts.
        if (texts->size() != control.record.cMultipleItems)
            fail(*field(fields, "itemTexts"), textsPath, "expected " + std::to_string(control.record.cMultipleItems) + " texts, found " + std::to_string(texts->size()));
        for (size_t i = 0; i < texts->size(); ++i) {
            const Value& item = (*texts)[i];
            auto* string = std::get_if<std::string>(&item.data);
            if (!string) fail(item, textsPath + "[" + std::to_string(i) + "]", std::string("expected a text, found ") + item.kindName());
            MIXERCONTROLDETAILS_LISTTEXTA entry;
            setFieldText(entry.szName, *string);
            control.itemTexts.push_back(entry);
        }
    }

    // Takes one entry per value channel: a control without items takes one integer per channel,
    // one with items a list of exactly cMultipleItems integers per channel. They are flattened
    // channel by channel, so 2 channels of 3 items give c0i0 c0i1 c0i2 c1i0 c1i1 c1i2.
    void values(ControlModel& control, const json::Members& fields, const std::string& path) {
        auto* entries = list(fields, "values", path);
        // Without a values field the control keeps whatever ControlValues was constructed with.
        if (!entries) return;
        const std::string valuesPath = join(path, "values");
        const uint64_t channels = control.values.channels();
        const uint32_t items = control.record.cMultipleItems;
        if (entries->size() != channels)
            fail(*field(fields, "values"), valuesPath, "expected " + std::to_string(channels) + " values (one per value channel), found " + std::to_string(entries->size()));
        std::vector<int32_t> flat;
        for (size_t c = 0; c < entries->size(); ++c) {
            const Value& entry = (*entries)[c];
            const std::string entryPath = valuesPath + "[" + std::to_string(c) + "]";
            if (items == 0) {
                // The value passes through uint32_t, so 4294967295 and -1 both become the int32_t
                // -1.
                flat.push_back(static_cast<int32_t>(static_cast<uint32_t>(integerValue(entry, entryPath, INT32_MIN, UINT32_MAX))));
                continue;
            }
            const auto& perItem = array(entry, entryPath);
            if (perItem.size() != items)
                fail(entry, entryPath, "expected " + std::to_string(items) + " item values, found " + std::to_string(perItem.size()));
            for (size_t i = 0; i < perItem.size(); ++i) {
                const int64_t v = integerValue(perItem[i], entryPath + "[" + std::to_string(i) + "]", INT32_MIN, UINT32_MAX);
                flat.push_back(static_cast<int32_t>(static_cast<uint32_t>(v)));
            }
        }
        // All values are handed over in one call, after every entry has passed its checks.
        control.values.setEach(flat);
    }

    std::unordered_set<uint32_t> lineIds_;
    std::unordered_set<uint32_t> controlIds_;
};

}  // namespace

// Syntax errors carry only line:column and the reason, since no path exists yet; layout errors
// come with the path. A fresh reader for each call means no identifiers carry over between
// documents.
std::variant<std::vector<MixerModel>, std::string> readLayout(std::string_view text) {
    auto parsed = json::parse(text);
    if (auto* error = std::get_if<json::ParseError>(&parsed)) {
        return std::to_string(error->place.line) + ":" + std::to_string(error->place.column) + ": " + error->reason;
    }
    try {
        return LayoutReader().document(std::get<Value>(parsed));
    } catch (const LayoutFailure& failure) {
        return failure.message;
    }
}

std::vector<std::shared_ptr<MixerDevice>> loadLayoutFile(const std::string& path) {
    const os::WholeFile file = os::readWholeFile(path, json::kMaxInput);
    // An empty file is refused here, before parsing, with the same message as an unreadable one.
    if (!file.read() || file.bytes.empty()) {
        std::fprintf(stderr, "zorbel: mixer layout %s: cannot be read (missing, empty, no file or above %zu bytes)\n",
                     path.c_str(), json::kMaxInput);
        return {};
    }
    const std::string text(file.text());
    auto layout = readLayout(text);
    if (auto* message = std::get_if<std::string>(&layout)) {
        // The message already begins with line:column, so the output reads path:line:column:
        // reason.
        std::fprintf(stderr, "zorbel: mixer layout %s:%s; showing the software mixer only\n", path.c_str(), message->c_str());
        return {};
    }
    std::vector<std::shared_ptr<MixerDevice>> devices;
    // Each model is moved into its own StoredMixer, in the order of the mixers list.
    for (MixerModel& model : std::get<std::vector<MixerModel>>(layout)) devices.push_back(std::make_shared<StoredMixer>(std::move(model)));
    return devices;
}

}  // namespace zorbel::mixerapi
