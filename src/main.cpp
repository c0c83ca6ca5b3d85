#include <cstdio>

int main(int argc, char** argv) {
  std::puts("melvox: nothing to run yet");
  return 0;
}
