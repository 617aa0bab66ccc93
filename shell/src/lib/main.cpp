#include "lib/version.h"

#include <cstdio>

int main() {
  std::printf("tovi shell %s\n", tovi::kVersion);
  return 0;
}
