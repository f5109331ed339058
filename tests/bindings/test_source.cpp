/*
 * Implements the module's test class and its Python helpers. The ClassInfo built once in typeInfo
 * lists stored fields, methods with optional defaulted parameters, a two-index property and the
 * single event Tick, which raiseEvent reaches as index 0. The timer, message box and modal methods
 * go through the window layer, and the window procedures raise Tick, so these events arrive only
 * while messages are pumped. defineTestSupport registers the factory, the live-object count, the
 * tone encoder and the record type.
 */
#include "tests/bindings/test_source.hpp"

#include <chrono>
#include <utility>

#include "apps/zorbel-make-demo/tone_mp3.hpp"
#include "frame/class_builder.hpp"
#include "platform/window/message_box.hpp"
#include "platform/window/messages.hpp"
#include "platform/window/pump.hpp"
#include "platform/window/timer.hpp"
#include "platform/window/window_state.hpp"

namespace zorbel::python {

namespace {
// The timer identifier is passed to both setTimer and killTimer. The window procedure checks it so
// that any other timer message goes to the default handling.
constexpr uintptr_t kTickTimer = 1;
}

const RecordInfo& testRecordInfo() {
    static const RecordInfo info{
        "TestRecord",
        {{"Name", VarType::String}, {"Count", VarType::Long}, {"Ratio", VarType::Double}, {"Flag", VarType::Boolean}}};
    return info;
}

const ClassInfo& TestEventSource::typeInfo() {
    using T = TestEventSource;
    static const ClassInfo info =
        ClassBuilder<T>("TestEventSource", nullptr)
            .stored("Label", &T::Label)
            .stored("Flag", &T::Flag)
            .stored("Child", &T::Child)
            .method("Fire", &T::Fire, {"value"})
            .method("Join", &T::Join,
                    {"first", Param::opt("second", Variant("two")), Param::opt("separator", Variant("-"))})
            .method("Bump", &T::Bump, {"value", Param::opt("step", Variant(1))})
            .method("Swap", &T::Swap, {"text", "number"})
            .method("Echo", &T::Echo, {"value"})
            .method("Fail", &T::Fail, {"number", "description", Param::opt("source", Variant("Zorbel.Test"))})
            .property("Cell", &T::Cell, &T::setCell, {"x", "y"})
            .method("MakeRecord", &T::MakeRecord, {"name", Param::opt("count", Variant(0))})
            .method("Stamp", &T::Stamp, {"record"})
            .method("StartTimer", &T::StartTimer, {"intervalMs", Param::opt("ticks", Variant(1))})
            .method("ShowMessage", &T::ShowMessage,
                    {"text", Param::opt("caption", Variant("Zorbel")), Param::opt("style", Variant(0))})
            .method("ShowModal", &T::ShowModal, {Param::opt("timeoutMs", Variant(10000))})
            .event("Tick", {{"lValue", VarType::Long}})
            .build();
    return info;
}

// Bump returns the old value and writes the sum back through the reference. For example, value 5
// with step 1 returns 5 and leaves 6.
int32_t TestEventSource::Bump(int32_t& value, int32_t step) {
    int32_t before = value;
    value += step;
    return before;
}

// Swap prefixes the number to the text and negates the number, so "a" and 7 become "7a" and -7.
void TestEventSource::Swap(std::string& text, int32_t& number) {
    text = std::to_string(number) + text;
    number = -number;
}

void TestEventSource::Fail(int32_t number, std::string description, std::string source) {
    throw Error(number, std::move(description), std::move(source));
}

int32_t TestEventSource::Cell(int32_t x, int32_t y) {
    // Both indices must lie in 0 to 3. Anything else raises subscript out of range before the cell
    // array is touched.
    if (x < 0 || x > 3 || y < 0 || y > 3) throw Error::runtime(err::kSubscriptOutOfRange);
    return cells_[x][y];
}

void TestEventSource::setCell(int32_t x, int32_t y, int32_t value) {
    // Cell is called only for its bounds check, so an out-of-range write fails without storing
    // anything.
    Cell(x, y);
    cells_[x][y] = value;
}

Variant TestEventSource::MakeRecord(std::string name, int32_t count) {
    // Field indices follow testRecordInfo: 0 is Name and 1 is Count. Ratio and Flag keep whatever
    // makeValue gives them.
    RecordValue value = testRecordInfo().makeValue();
    value.fields[0] = Variant(std::move(name));
    value.fields[1] = Variant::longValue(count);
    return Variant::record(std::move(value));
}

void TestEventSource::Stamp(Variant& record) {
    RecordValue& value = record.record();
    // A record of any other type is a type mismatch. A matching record is changed in place: "*" is
    // appended to Name and Count goes up by one.
    if (value.info != &testRecordInfo()) throw Error::runtime(err::kTypeMismatch);
    value.fields[0] = Variant(value.fields[0].toString() + "*");
    value.fields[1] = Variant::longValue(value.fields[1].toLong() + 1);
}

void TestEventSource::StartTimer(int32_t intervalMs, int32_t ticks) {
    // The timer window is created on the first call and reused afterwards. A later call only
    // resets the counters and restarts the same timer.
    if (!timerWindow_) {
        window::WindowOptions options;
        options.className = "ZorbelPythonTestTimer";
        options.proc = [this](window::WindowHandle handle, uint32_t message, intptr_t wParam,
                              intptr_t lParam) -> intptr_t {
            if (message != window::WM_TIMER || static_cast<uintptr_t>(wParam) != kTickTimer)
                return window::defaultWindowProc(handle, message, wParam, lParam);
            // The timer is killed on the last tick before Tick is raised with the 1-based count,
            // so 3 ticks raise 1, 2 and 3. With ticks at 0 or below, the first tick still fires
            // once and stops.
            if (--ticksLeft_ <= 0) window::killTimer(handle, kTickTimer);
            raiseEvent(0, {Variant::longValue(++ticksDone_)});
            return 0;
        };
        timerWindow_ = window::OwnedWindow(std::move(options));
    }
    ticksLeft_ = ticks;
    ticksDone_ = 0;
    window::setTimer(timerWindow_.get(), kTickTimer, intervalMs);
}

int32_t TestEventSource::ShowMessage(std::string text, std::string caption, int32_t style) {
    int32_t answer = window::messageBox(text, caption, static_cast<uint32_t>(style));
    raiseEvent(0, {Variant::longValue(answer)});
    return answer;
}

int32_t TestEventSource::ShowModal(int32_t timeoutMs) {
    // kEscape is compared with WM_KEYDOWN's wParam.
    constexpr intptr_t kEscape = 0x1B;
    int32_t clicks = 0;
    bool pressed = false;
    window::WindowOptions options;
    options.className = kModalClass;
    options.rect = {100, 80, 320, 200};
    // The procedure captures the locals by reference. The window is destroyed when modal goes out
    // of scope at the end of this function.
    options.proc = [&](window::WindowHandle handle, uint32_t message, intptr_t wParam, intptr_t lParam) -> intptr_t {
        switch (message) {
            case window::WM_LBUTTONDOWN: pressed = true; return 0;
            case window::WM_LBUTTONUP:
                // A click counts only when both the press and the release reach this window.
                // std::exchange clears the press flag for the next click.
                if (std::exchange(pressed, false)) raiseEvent(0, {Variant::longValue(++clicks)});
                return 0;
            case window::WM_KEYDOWN:
                // Escape only hides the window, and it stays alive until the function returns.
                if (wParam == kEscape) window::showWindow(handle, false);
                return 0;
            // WM_USER replies with the sum of its two parameters, which lets a sender check that
            // its message reached this procedure.
            case window::WM_USER: return wParam + lParam;
            default: return window::defaultWindowProc(handle, message, wParam, lParam);
        }
    };
    window::OwnedWindow modal(std::move(options));
    // Returns the number of clicks when runModal reports the modal loop ended, and -1 otherwise,
    // such as when the timeout passed first.
    const bool ended = window::runModal(modal.get(), std::chrono::milliseconds(timeoutMs));
    return ended ? clicks : -1;
}

void defineTestSupport(py::module_& m) {
    // Each call makes a new object and hands Python its dispatch interface.
    m.def(
        "_make_test_event_source", [] { return wrap(ObjectRef(makeRef<TestEventSource>()->asDispatch())); },
        "An object of the module's own test class (not part of the library).");
    m.def("_live_objects", &Object::liveObjects, "The number of library objects alive in this module.");
    m.def(
        "_tone_mp3",
        [](double frequency, double seconds) {
            const std::vector<unsigned char> frames = demo::encodeToneMp3(frequency, seconds);
            return py::bytes(reinterpret_cast<const char*>(frames.data()), frames.size());
        },
        "A sine tone as MP3 frames (mono, 44.1 kHz, 64 kbit/s), as the demo songs are made.");
    // Exposes the record type so that Python can build or inspect TestRecord values.
    m.attr("_TestRecord") = recordClass(testRecordInfo());
}

}  // namespace zorbel::python
