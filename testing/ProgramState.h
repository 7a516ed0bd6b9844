#pragma once
// The program-wide state of every layer, as at program start: the listener of the test
// programs runs it before and after each test, so that no test sees what another left.
// A unit that gains program-wide state adds its reset here.
namespace harness {

void ResetProgramState();

}  // namespace harness
