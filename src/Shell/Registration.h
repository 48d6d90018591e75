#pragma once
// The one list of the slots through which a lower layer reaches a higher one without including
// it (the reading core asking the online parsers, the platform's web view asking for a page
// fetcher, the network status asking the application's reachability). The program, the tools
// and the test fixtures call it once before they start; a test then replaces only the slots it
// substitutes. Calling it again restores every slot.
void registerImplementations();
// Empties every slot registerImplementations() fills, as a fresh process has them: the tests
// call it after each test, so that a binary run as one process hands no slot from one test to
// the next. A slot added to the one list is emptied here too.
void unregisterImplementations();
