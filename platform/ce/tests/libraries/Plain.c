/* A library with one export, for the module tests. */
#include <stdint.h>

int32_t PlainAnswer(void) { return 42; }
