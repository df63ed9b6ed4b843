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

// Host side: an ending signal that has arrived and that no thread has taken
// yet ends the program here, on the calling thread. On a busy machine the
// thread that takes them may wait long for a processor while the program's
// thread goes on: its waits and its end ask, so that no step follows a
// signal that came while it waited, and no end after one says all went well.
void EndOnArrivedSignal();

// Host side: ends the process by the signal (its default action, unblocked
// on this thread), at once.
[[noreturn]] void DieBySignal(int hostSignal);

}  // namespace dos::detail
