#pragma once
// The decimal mark of numbers copied to the clipboard, chosen in the settings independently of
// the one the screen shows.

// By the ClipDecimalPoint setting: 1 the run-time library's separator, 2 the configured
// character (the program's separator when that is no printable ASCII character), any other
// value the program's separator.
char ClipboardDecimalPoint();
