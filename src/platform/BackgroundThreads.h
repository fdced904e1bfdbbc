#pragma once

// Work that only fills in pictures should not take the processor from the GUI thread: on a busy
// machine every runnable thread of the same weight gets an equal share, and a pool of decoders
// would leave the window a fraction of a core. Linux weighs threads by their own nice value.
namespace BackgroundThreads {

// Gives the calling thread the nice value 10 (a tenth of the weight of an ordinary thread), once;
// meant for threads of a pool of its own, which keep it for every later task. Does nothing when
// the system refuses.
void yieldToForeground();

} // namespace BackgroundThreads
