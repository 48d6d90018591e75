// The pelmaro program: composes the system and runs it.
//
//   pelmaro [--home DIR] [--size WxH@SCALE] [--screenshot FILE] [--run-seconds N]
//           [--input FILE] [--push FILE] [FILE]
//   pelmaro --help
//
// With a display it opens a window. With --screenshot it runs headless on a virtual clock
// until start-up has settled (or N seconds of that clock) and writes the key window as PNG.
// --input runs headless the same way, then plays the commands of a script file (host/Script.h)
// before the screenshot, if one is asked for.
// --push delivers a payload file as a push notification: at launch by default, or while active
// or from the background (setting "push_delivery": launch, active, background). FILE is a
// file handed over by another application: start-up passes it on, but the tab edition opens
// no local file, and says so on stderr. Every argument is checked before anything is made: a
// fault is one line on stderr naming the argument, and status 2.
#include <cstdio>

#include "Launch.h"

int main(int argc, char** argv) {
  launch::Options o;
  if (auto fault = launch::parseOptions(argc, argv, o)) {
    std::fprintf(stderr, "pelmaro: %s\n", fault->c_str());
    return 2;
  }
  if (o.help) {
    std::printf("usage: pelmaro %s\n\nThe reader, in a window or headless.\n\n%s", launch::kUsage,
                launch::kOptionsHelp);
    return 0;
  }
  return launch::run(o, "pelmaro", {}, [&o] {
    // Start-up hands the file on as the launch URL, but no screen of the tab edition takes it.
    if (o.file)
      std::fprintf(stderr, "pelmaro: %s is not opened: this edition does not open files handed to it\n",
                   o.file->c_str());
  });
}
