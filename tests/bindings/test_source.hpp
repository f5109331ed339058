#pragma once
// TestEventSource: a small scriptable class for the Python module's tests, with a member of
// every shape the binding must handle (stored and parameterised properties, optional and
// by-reference parameters, records, raised errors), an event that fires on request, from a
// timer on the thread's queue and around a message box, and a modal window. Only the test build
// of the module carries it (test_module.cpp); it is not part of the library.

#include <string>

#include "bindings/python/binding.hpp"
#include "frame/object.hpp"
#include "platform/window/owned_window.hpp"

namespace zorbel::python {

// The record type TestEventSource uses.
const RecordInfo& testRecordInfo();

class TestEventSource final : public Dispatchable<TestEventSource> {
public:
    static const ClassInfo& typeInfo();

    std::string Label;
    bool Flag = false;
    ObjectRef Child;

    void Fire(int32_t value) { raiseEvent(0, {Variant::longValue(value)}); }
    std::string Join(std::string first, std::string second, std::string separator) {
        return first + separator + second;
    }
    int32_t Bump(int32_t& value, int32_t step);
    void Swap(std::string& text, int32_t& number);
    Variant Echo(Variant value) { return value; }
    void Fail(int32_t number, std::string description, std::string source);
    int32_t Cell(int32_t x, int32_t y);
    void setCell(int32_t x, int32_t y, int32_t value);
    Variant MakeRecord(std::string name, int32_t count);
    void Stamp(Variant& record);
    // Raises Tick(n) with n = 1, 2, ... from a timer of the thread's queue, `ticks` times.
    void StartTimer(int32_t intervalMs, int32_t ticks);
    // Shows a message box and raises Tick with its answer.
    int32_t ShowMessage(std::string text, std::string caption, int32_t style);
    // Shows a top-level window of class kModalClass and waits in the library's modal loop until
    // the window is hidden: Escape (a WM_KEYDOWN of key 0x1B) hides it. Each click (a
    // WM_LBUTTONDOWN followed by WM_LBUTTONUP) raises Tick with the clicks so far; WM_USER is
    // answered with wParam + lParam. Returns the clicks, or -1 when the timeout passed first.
    int32_t ShowModal(int32_t timeoutMs);
    static constexpr const char* kModalClass = "frmTestModal";

private:
    int32_t cells_[4][4] = {};
    window::OwnedWindow timerWindow_;
    int32_t ticksLeft_ = 0;
    int32_t ticksDone_ = 0;
};

// Adds the test class, its record type and the live-object count to the module.
void defineTestSupport(py::module_& m);

}  // namespace zorbel::python
