// The command line the long random-player hunts share: --seed, --rounds, --frames,
// --shard I/N, --out, --replay and --trace, each followed by its value, and the options of
// one hunt's own, kept by name in `extra`.
#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <map>
#include <string>

struct HuntOptions {
  uint32_t seed = static_cast<uint32_t>(std::time(nullptr));
  int rounds = 1, frames = 0, shard = 0, shards = 1;
  std::string out, replayFile;
  bool trace = false;
  std::map<std::string, std::string> extra;
};

// False, with a line on the standard error, for an option neither shared nor named in extras.
inline bool ParseHuntOptions(int argc, char** argv, std::initializer_list<const char*> extras, HuntOptions* o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--seed") o->seed = static_cast<uint32_t>(std::stoul(v));
    else if (a == "--rounds") o->rounds = std::stoi(v);
    else if (a == "--frames") o->frames = std::stoi(v);
    else if (a == "--shard") std::sscanf(v.c_str(), "%d/%d", &o->shard, &o->shards);
    else if (a == "--out") o->out = v;
    else if (a == "--replay") o->replayFile = v;
    else if (a == "--trace") o->trace = v == "1";
    else {
      bool known = false;
      for (const char* e : extras) known = known || a == e;
      if (!known) {
        std::fprintf(stderr, "unknown option %s\n", a.c_str());
        return false;
      }
      o->extra[a] = v;
    }
  }
  return true;
}
