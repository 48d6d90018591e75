#pragma once
// The program's orderly end, run while the host it ran on still lives (hosts, the programs and
// tests call it last): the application terminates and lets go of its delegate, windows, screens
// and alerts; the user defaults are written; the worker threads are joined; the main loop's
// queue, the observers and the shared instances are released. Nothing of the application is
// then left for the destructors of statics, which run in no order the program can rely on.
// Main thread only.

namespace host {

void endProgram();

}  // namespace host
