// Inside the platform: how the program's end and its own thread meet (see
// startup.cpp), and the host's side of an end by a signal.
#pragma once

namespace dos::detail {

// Makes the calling thread the program's thread: from now on an end begun
// on another thread runs only while this one is at a platform call or waits.
void BecomeProgramThread();

// A platform call of the program's thread: when another thread has begun
// the end, the program's thread stops here for good.
void AllowEnd();

// The end a signal asks for, on the thread that took the signal: the exit
// handlers run once the program's thread has stopped, then the process ends
// with status 255, or, with `reraise`, by the signal itself.
[[noreturn]] void EndOnSignal(int hostSignal, bool reraise);

// Runs the exit handlers, then ends the process by the signal, as a child
// that the program ran ended.
[[noreturn]] void EndBySignal(int hostSignal);

// Host side: ends the process by the signal (its default action, unblocked
// on this thread), at once.
[[noreturn]] void DieBySignal(int hostSignal);

}  // namespace dos::detail
