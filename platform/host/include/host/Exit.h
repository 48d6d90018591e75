#pragma once
// The program's end. A run ends on its own (the end of a headless run or of its script, the
// seconds of --run-seconds) or on request (the window's close, a signal); every such end goes
// through endProgram, which ends the application as a phone ends one: it leaves the foreground
// first, so that every part that keeps its state on leaving (the reading screen its place) keeps
// it, and only then terminates. Only SIGKILL and a crash skip it (every record is written whole
// to a temporary file and renamed into place, so neither tears one).
#include <initializer_list>

namespace host {

// From now on each of these signals (SIGINT, SIGTERM, SIGHUP) only asks the run to end: its
// handler notes the signal and calls base::RunLoop::requestEnd, nothing more; the run notices on
// the main thread, stops where it is and calls endProgram. A second such signal before
// endProgram begins ends the process at once. A signal ignored when the program started stays
// ignored. Main thread, before the run.
void catchEndSignals(std::initializer_list<int> signals);
// The signal that asked the run to end, or 0.
int endSignal();

// The program's orderly end, run while the host it ran on still lives (hosts, the programs and
// tests call it last). From its start a terminating signal ends the process at once, and the end
// is asked for (base::RunLoop::requestEnd) however the run ended: what looks at that (the
// transfer servers, which stop taking requests) stops before the application leaves. The
// application, once launched, leaves the foreground (willResignActive, didEnterBackground with
// its notifications; nothing when it is in the background already), and what that set going on
// the workers (a save that waits for a relayout) runs on the main thread, for a few seconds at
// most; transfers are not waited for. Then the application terminates and lets go of its
// delegate, windows, screens and alerts; the user defaults are written; the worker threads are
// joined (what they posted back and was not run by then is dropped); the main loop's queue, the
// observers and the shared instances are released. Nothing of the application is then left for
// the destructors of statics, which run in no order the program can rely on. Main thread only.
void endProgram();

// After endProgram: when a signal asked the run to end, ends the process by that signal (its
// default action, as though it had not been caught), so that whoever started the program sees
// the status it always did. Returns when no signal asked.
void raiseEndSignal();

}  // namespace host
