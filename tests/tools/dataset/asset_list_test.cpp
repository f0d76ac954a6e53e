// The asset list's own rules, and the builder's pieces that the read-back cannot see.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/editor/vr_record.h"
#include "game/data/save_layout.h"
#include "game/shell/mission_briefing.h"
#include "tests/tools/dataset/readback.h"
#include "tools/dataset/asset_list.h"
#include "tools/dataset/dataset_builder.h"
#include "tools/dataset/sound_recipes.h"
#include "tools/dataset/sound_synth.h"

namespace {

using dataset::AssetEntry;
using dataset::AssetFormat;
using readback_test::ReadBackTest;

const AssetEntry* Find(const std::string& path) {
  for (const AssetEntry& e : dataset::AssetList()) {
    if (e.path == path) return &e;
  }
  return nullptr;
}

TEST(AssetListTest, PathsAreUniqueAndBelongToAnArchive) {
  const auto& dirs = dataset::ArchiveDirectories();
  std::set<std::string> seen;
  for (const AssetEntry& e : dataset::AssetList()) {
    EXPECT_TRUE(seen.insert(e.path).second) << "listed twice: " << e.path;
    EXPECT_NE(std::find(dirs.begin(), dirs.end(), dataset::TopDirectory(e.path)), dirs.end()) << e.path;
    EXPECT_FALSE(e.shows.empty()) << e.path << " says nothing of what it shows";
  }
}

TEST(AssetListTest, FormatsMatchExtensionsAndMakers) {
  struct Rule {
    AssetFormat format;
    const char* extension;
  };
  // Tables are raw bytes of a fixed size under any name (stage maps have no extension).
  const Rule kRules[] = {{AssetFormat::kPng, ".png"}, {AssetFormat::kJpeg, ".jpg"}, {AssetFormat::kBmp, ".bmp"},
                         {AssetFormat::kWav, ".wav"}, {AssetFormat::kMp3, ".mp3"}, {AssetFormat::kOgg, ".ogg"},
                         {AssetFormat::kTable, ""}};
  for (const AssetEntry& e : dataset::AssetList()) {
    const Rule* rule = nullptr;
    for (const Rule& r : kRules) {
      if (r.format == e.format) rule = &r;
    }
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(e.path.ends_with(rule->extension)) << e.path << " is listed as " << dataset::FormatName(e.format);
    if (dataset::IsPicture(e.format)) {
      EXPECT_TRUE(e.paint && e.width > 0 && e.height > 0) << e.path;
      for (const dataset::Piece& p : e.pieces) {
        EXPECT_TRUE(p.rect.x >= 0 && p.rect.y >= 0 && p.rect.Right() <= e.width && p.rect.Bottom() <= e.height)
            << e.path << ": '" << p.what << "' outside " << e.width << " x " << e.height;
      }
    } else if (dataset::IsSound(e.format)) {
      EXPECT_TRUE(e.sound) << e.path;
    } else {
      EXPECT_TRUE(e.table && e.bytes > 0) << e.path;
    }
  }
}

TEST(AssetListTest, TheShellsFixedSetsAreListed) {
  // The forty sound effects in the game's own order, the start-up files, the music.
  const char* const kPaths[] = {"efx/00_gun_01.wav", "efx/06_elect_01.mp3", "efx/33_gun_06.wav",
                                "patch/34_bullet_make.wav", "patch/38_vr_comp.ogg", "patch/39_start.wav",
                                "patch/patch206.bmp", "bin/Door.tbl", "bin/Event.tbl", "bin/Cinema.tbl",
                                "bzx/title.ogg", "bzx/briefing.ogg", "bzx/gameover.ogg",
                                "gsx/title/title_1.png", "csx/6/190.png", "patch/13/1.png", "csx/1/110.png"};
  for (const char* path : kPaths) EXPECT_NE(Find(path), nullptr) << path;
  int effects = 0;
  for (const AssetEntry& e : dataset::AssetList()) {
    const std::string& p = e.path;
    const bool numbered = p.size() > 8 && (p.starts_with("efx/") || p.starts_with("patch/")) &&
                          std::isdigit(static_cast<unsigned char>(p[p.find('/') + 1])) &&
                          std::isdigit(static_cast<unsigned char>(p[p.find('/') + 2])) && p[p.find('/') + 3] == '_';
    if (numbered) ++effects;
  }
  EXPECT_EQ(effects, dataset::kSoundEffectCount);
  EXPECT_EQ(Find("bin/Door.tbl")->bytes, 270);
  EXPECT_EQ(Find("bin/Event.tbl")->bytes, 122);
  EXPECT_EQ(Find("bin/Cinema.tbl")->bytes, 122);
}

TEST(AssetListTest, BuildingIsDeterministic) {
  for (const char* path : {"gsx/briefing11.png", "efx/20_exp_01.wav", "bzx/gameover.ogg"}) {
    const AssetEntry* e = Find(path);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(dataset::BuildAsset(*e) == dataset::BuildAsset(*e)) << path;
  }
}

TEST(AssetListTest, APictureOfTheWrongSizeOrATableOfTheWrongLengthFails) {
  AssetEntry table;
  table.path = "bin/x.tbl";
  table.format = AssetFormat::kTable;
  table.bytes = 5;
  table.table = [] { return std::string(4, '\0'); };
  EXPECT_THROW(dataset::BuildAsset(table), std::runtime_error);
  AssetEntry silent;
  silent.path = "efx/x.wav";
  silent.format = AssetFormat::kWav;
  silent.sound = [] { return dataset::Pcm{}; };
  EXPECT_THROW(dataset::BuildAsset(silent), std::runtime_error);
}

TEST(AssetListTest, PackedArchivesHoldOneArchivePerDirectory) {
  std::map<std::string, std::string> archives;
  std::string error;
  ASSERT_TRUE(dataset::PackArchives({{"gsx/a.png", "A"}, {"gsx/title/b.png", "B"}, {"bin/t.tbl", "T"}}, &archives,
                                    &error))
      << error;
  EXPECT_EQ(archives.size(), 2u);
  EXPECT_TRUE(archives.count("gsx") && archives.count("bin"));
}

// ---- Every path the game names, held against the built archives ----

// Each source file of the game, path to text.
std::map<std::string, std::string> GameSources() {
  std::map<std::string, std::string> sources;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(SOURCE_DIR) + "/game")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    sources[entry.path().string()] = text.str();
  }
  return sources;
}

// The string literals of a piece of code, escapes kept as they stand.
std::vector<std::string> Literals(const std::string& code) {
  std::vector<std::string> literals;
  for (size_t at = code.find('"'); at != std::string::npos; at = code.find('"', at + 1)) {
    if (at > 0 && code[at - 1] == '\'') continue;  // the character '"'
    size_t end = at + 1;
    while (end < code.size() && code[end] != '"' && code[end] != '\n') end += code[end] == '\\' ? 2 : 1;
    if (end >= code.size()) break;
    literals.push_back(code.substr(at + 1, end - at - 1));
    at = end;
  }
  return literals;
}

// Every string literal of the game's code that begins with an archive's folder.
std::set<std::string> NamedPaths(const std::map<std::string, std::string>& sources) {
  std::set<std::string> paths;
  for (const auto& [file, text] : sources) {
    for (const std::string& literal : Literals(text)) {
      for (const std::string& dir : dataset::ArchiveDirectories()) {
        if (literal.starts_with(dir + "/")) paths.insert(literal);
      }
    }
  }
  return paths;
}

// The entries of a table of string literals the game's code defines ("name[...] = {...}").
std::vector<std::string> TableOfNames(const std::map<std::string, std::string>& sources, const std::string& name) {
  for (const auto& [file, text] : sources) {
    const size_t at = text.find(name + "[");
    const size_t open = at == std::string::npos ? at : text.find("= {", at);
    if (open == std::string::npos) continue;
    return Literals(text.substr(open, text.find('}', open) - open));
  }
  return {};
}

std::string Fill(const char* pattern, int a, int b = 0) {
  char path[64];
  std::snprintf(path, sizeof path, pattern, a, b);
  return path;
}

std::string Fill(const char* pattern, int a, const std::string& name) {
  char path[64];
  std::snprintf(path, sizeof path, pattern, a, name.c_str());
  return path;
}

// A story's stage maps: every sub-stage of every area.
std::function<std::vector<std::string>()> StoryStages(const char* pattern) {
  return [pattern] {
    std::vector<std::string> p;
    for (int area = 0; area < save_layout::kAreas; ++area) {
      for (int sub = 0; sub < save_layout::kStagesPerArea[area]; ++sub) p.push_back(Fill(pattern, area + 1, sub + 1));
    }
    return p;
  };
}

// Every archive path the game's code names: each literal path, and each pattern filled in over
// the values the game gives it. A literal is sought in every file of the game, so a sound, a
// picture or a script named anywhere is held against the archives; a new pattern must be
// given its values here. The scripts the story's scenes and talks start by number are held by
// the story's own data-set test.
TEST_F(ReadBackTest, EveryPathTheGameNamesIsInTheArchives) {
  const std::map<std::string, std::string> sources = GameSources();
  const std::vector<std::string> chips = TableOfNames(sources, "kMapChipCodes");
  ASSERT_EQ(chips.size(), 32u) << "the map chips' table was not found in the game's code";
  std::string events;
  ASSERT_TRUE(ReadPath("bin/Event.tbl", &events));

  // Every chip of the table in each folder first .. last of the pattern.
  auto chipFolders = [&chips](const char* pattern, int first, int last) {
    return [&chips, pattern, first, last] {
      std::vector<std::string> p;
      for (int folder = first; folder <= last; ++folder) {
        for (const std::string& code : chips) p.push_back(Fill(pattern, folder, code));
      }
      return p;
    };
  };

  const std::map<std::string, std::function<std::vector<std::string>()>> kExpansions = {
      // The talks the start-up table names for the sub-stages, and those the missions start.
      {"evx/%d.txt",
       [&] {
         std::set<int> numbers = {110, 111, 118, 120, 130, 131, 134};
         for (unsigned char n : events) {
           if (n != 0) numbers.insert(n);
         }
         std::vector<std::string> p;
         for (int n : numbers) p.push_back(Fill("evx/%d.txt", n));
         return p;
       }},
      {"bin/%d-%d", StoryStages("bin/%d-%d")},
      {"bin/m_%d-%d", StoryStages("bin/m_%d-%d")},
      {"bin/k_1-%d",
       [] {
         std::vector<std::string> p;
         for (int mission = 1; mission <= kThirdStoryMissions; ++mission) p.push_back(Fill("bin/k_1-%d", mission));
         return p;
       }},
      {"bin/vr_%d-%d",
       [] {
         std::vector<std::string> p;
         for (int c = 0; c < kVrCategories; ++c) {
           for (int m = 0; m < kVrMissionCounts[c]; ++m) p.push_back(Fill("bin/vr_%d-%d", c + 1, m + 1));
         }
         return p;
       }},
      // The map chips: the VR categories' folders (by the category's row, from 0), the areas'.
      {"patch/1%d/%s.png", chipFolders("patch/1%d/%s.png", 0, kVrCategories - 1)},
      {"csx/%d/%s.png", chipFolders("csx/%d/%s.png", 1, save_layout::kAreas)},
      {"csx/6/%s.png", chipFolders("csx/%d/%s.png", 6, 6)},
  };

  std::set<std::string> wanted;
  int literals = 0;
  for (const std::string& path : NamedPaths(sources)) {
    if (path.find('%') == std::string::npos) {
      wanted.insert(path);
      ++literals;
      continue;
    }
    const auto expansion = kExpansions.find(path);
    if (expansion == kExpansions.end()) {
      ADD_FAILURE() << "the game fills in \"" << path << "\": give its values to this test";
      continue;
    }
    for (const std::string& p : expansion->second()) wanted.insert(p);
  }
  EXPECT_GT(literals, 200) << "the game's code was not read";
  for (const std::string& path : wanted) {
    std::string bytes;
    EXPECT_TRUE(ReadPath(path, &bytes) && !bytes.empty()) << path << " is named by the game but is in no archive";
  }
}

TEST(SynthTest, LoopsLastExactlyTheirBarsAndPeaksStayBelowFullScale) {
  struct Case {
    const char* name;
    dataset::Song song;
  };
  const Case kCases[] = {{"title", dataset::TitleSong()}, {"briefing", dataset::BriefingSong()}};
  for (const Case& c : kCases) {
    const dataset::Pcm pcm = dataset::RenderSong(c.song, 8000);
    const double expected = c.song.bars * 4 * 60.0 / c.song.bpm * 8000;
    EXPECT_NEAR(pcm.Frames(), expected, 1.0) << c.name;
    EXPECT_EQ(pcm.channels, 2);
    int peak = 0;
    for (int16_t s : pcm.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 20000) << c.name;
    EXPECT_LT(peak, 32767) << c.name;
  }
  // Played once, the game-over piece and the goal's fanfare keep their closing tails.
  for (const dataset::Song& once : {dataset::GameOverSong(), dataset::ClearSong()}) {
    EXPECT_GT(dataset::RenderSong(once, 8000).Frames(), once.bars * 4 * 60.0 / once.bpm * 8000);
  }
}

TEST(SynthTest, EveryEffectSoundsAndDiffersFromTheOthers) {
  std::set<std::vector<int16_t>> distinct;
  for (int i = 0; i < dataset::kSoundEffectCount; ++i) {
    const dataset::Pcm pcm = dataset::RenderEffect(dataset::SoundEffectRecipe(i), 8000);
    ASSERT_GT(pcm.Frames(), 0) << i;
    int peak = 0;
    for (int16_t s : pcm.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 10000) << "effect " << i << " is nearly silent";
    EXPECT_TRUE(distinct.insert(pcm.samples).second) << "effect " << i << " repeats another";
  }
}

}  // namespace
