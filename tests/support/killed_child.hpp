#pragma once
// Kill tests: a forked child does work and reports each step it has made durable as a line on
// a pipe; the parent kills it after a delay and reads what it reported before it died.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace zorbel::testing {

// Forks a child that runs `work(reportFd)` (it must not return normally: it is killed, or it
// ends with _exit), kills it with SIGKILL after `delay`, and returns the lines it wrote.
std::vector<std::string> reportsOfKilledChild(const std::function<void(int reportFd)>& work,
                                              std::chrono::microseconds delay);

}  // namespace zorbel::testing
