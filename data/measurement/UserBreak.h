#pragma once
// What the run loop calls, since it does not return to the message loop while a run goes on:
// keep the screen and buttons alive, notice a wish to stop, and drop the input that queued up.

// StopRequested, set first by Escape held at this moment; once set it stays set.
bool UserBreakRequested();
// One turn of message handling. A quick run takes only one copy-data message from the queue
// and leaves StopRequested alone; the caller reads StopRequested itself.
void PollMessagesAndBreak();
// Drops every queued mouse, keyboard and non-client mouse message, unhandled, and the input that
// waits in the event loop.
void FlushInputMessages();
