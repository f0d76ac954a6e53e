// Little-endian fields of the files the data set writes (BMP pictures, WAV sounds).
#pragma once
#include <cstdint>
#include <string>

namespace dataset {

inline void PutLe16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

inline void PutLe32(std::string& out, uint32_t v) {
  PutLe16(out, v & 0xFFFF);
  PutLe16(out, v >> 16);
}

}  // namespace dataset
