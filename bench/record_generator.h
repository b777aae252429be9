#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace rpo::bench {

// Writes a realistic record file: Windows-1251, a header of Cyrillic column names, the postal
// identifier in the third field (14-digit domestic ones and S10 ones beginning with R, E, C and other
// letters, a few in lower case, a few empty), names, addresses, decimal commas, empty fields, CR LF.
// The same seed gives the same bytes.
void GenerateRecordFile(std::ostream& out, int records, uint32_t seed);

// A 14-digit domestic identifier's check digit over its first 13 digits.
int DomesticCheckDigit(const std::string& first13);
// An S10 identifier's check digit over its 8 serial digits.
int S10CheckDigit(const std::string& serial8);

}  // namespace rpo::bench
