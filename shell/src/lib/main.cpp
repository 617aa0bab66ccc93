/*
 * Process entry; control returns here only when start-up fails.
 */
#include "lib/run.h"

int main() { return tovi::run(); }
