// Writes a generated record file: make_sample <path> <records> [seed]
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "record_generator.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: " << argv[0] << " <path> <records> [seed]\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  if (!out) {
    std::cerr << "cannot create " << argv[1] << "\n";
    return 1;
  }
  rpo::bench::GenerateRecordFile(out, std::atoi(argv[2]), argc > 3 ? static_cast<uint32_t>(std::atol(argv[3])) : 1);
  return out.good() ? 0 : 1;
}
