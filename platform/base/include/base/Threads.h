#pragma once
// A thread that starts at once. A new thread is put on its creator's processor, where it waits
// until the creator lets go of it: on some virtual machines a scheduler tick (about 4 ms), a
// long time for a worker the creator is about to wait for. startThread's thread starts on
// another processor the process may use, then may run on any of them.
#include <functional>
#include <thread>

namespace base {

// Throws std::system_error as std::thread does when no thread can be made.
std::thread startThread(std::function<void()> body);

}  // namespace base
