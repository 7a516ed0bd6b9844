#pragma once
// The platform's real fonts in a test program: an offscreen GUI application and the Qt font
// services with the program's code-page tables. The DejaVu fonts are what the tests measure
// with.
namespace harness {

// Makes the application when there is none and installs the fonts for the test running (the
// reset after it removes them). For a fixture's set-up.
void UseQtFonts();
// The same for every test of the program: the reset between tests leaves them installed. For a
// test environment.
void KeepQtFonts();

}  // namespace harness
