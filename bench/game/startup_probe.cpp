// One start of the game as the player starts it, measured from inside: the program is the
// game's own entry (the same library, the same shared libraries loaded) with a clock that
// notes the moment the first frame is presented. Run in a folder that holds the data set;
// startup_bench.sh runs it once per start.
//
// usage: startup_probe [--software-display] [--stage] [--pace SECONDS] [--hold SECONDS]
//
// --pace then runs the frame loop (standing in the stage with --stage) for that long,
// measured. --hold keeps the game running for that long before it ends, for a look at the
// window.
//
// Prints one line of "name=value" pairs:
//   cpu_s        processor time of the whole process (every thread, user and system) from
//                exec to the first presented frame
//   wall_s       real time over the same span (from the process's start)
//   frames       frames run up to that one
//   start_rss_mb resident memory at that moment
// and with --stage, after the first story stage ran its opening frames:
//   stage_rss_mb resident memory then, and how it splits: stage_anon_mb the process's own
//                memory (heaps, the GL's textures and buffers), stage_file_mb pages mapped from
//                files (the program and its libraries, the GL's compiler among them)
//   stage_hwm_mb the peak resident memory so far
// and with --pace, over its run:
//   pace_fps     frames run per second
//   pace_cpu_pct processor time of the whole process over real time, in percent of one core
// Exit code 0 when a frame was presented (and the stage started), 1 otherwise.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/marking_clock.h"
#include "game/data/game_data.h"
#include "game/data/user_files.h"
#include "game/shell/game_main.h"
#include "platform/system/clock.h"
#include "platform/system/thread.h"
#include "runtime/api.h"
#include "runtime/display/screen_flip.h"

namespace {

double ProcessCpuSeconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
         static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
}

double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Seconds since the process started (its start time in clock ticks after boot).
double SecondsSinceExec() {
  std::ifstream stat("/proc/self/stat");
  std::string line;
  std::getline(stat, line);
  // The fields after the command's closing bracket; the start time is field 22.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return 0.0;
  unsigned long long start = 0;
  const char* p = line.c_str() + close + 2;
  for (int field = 3; field < 22 && *p; ++field) {
    p = std::strchr(p, ' ');
    if (!p) return 0.0;
    ++p;
  }
  start = std::strtoull(p, nullptr, 10);
  timespec boot{};
  clock_gettime(CLOCK_BOOTTIME, &boot);
  const double now = static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) * 1e-9;
  return now - static_cast<double>(start) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A field of /proc/self/status in megabytes (VmRSS, VmHWM).
double StatusMegabytes(const char* name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t length = std::strlen(name);
  while (std::getline(status, line)) {
    if (line.compare(0, length, name) == 0 && line.size() > length && line[length] == ':') {
      return std::strtod(line.c_str() + length + 1, nullptr) / 1024.0;
    }
  }
  return 0.0;
}

// The system clock; the game thread's first reading of it after the first present notes
// the process's figures (the present has returned by then).
class FirstPresentClock final : public bench_support::MarkingClock {
 public:
  bool noted = false;
  double cpu = 0.0;
  double wall = 0.0;
  double rss = 0.0;

 private:
  void Mark() override {
    if (noted || platform::CurrentThreadId() != thread_ || rt::GetScreenFlipCount() == 0) return;
    noted = true;
    cpu = ProcessCpuSeconds();
    wall = SecondsSinceExec();
    rss = StatusMegabytes("VmRSS");
  }

  uint32_t thread_ = platform::CurrentThreadId();
};

// Runs boot to its end and the first character's first story stage through its opening.
bool EnterFirstStage() {
  for (int i = 0; i < 600 && game.shell.gameState == STATE_BOOT; ++i) {
    if (!RunFrame()) return false;
  }
  game.shell.gameMode = kModeStory;
  game.shell.character = 0;
  game.shell.area = 0;
  game.shell.subStage = 0;
  game.shell.gameState = STATE_STAGE_LOAD;
  game.shell.screenEntered = 0;
  for (int i = 0; i < 60 && game.shell.gameState == STATE_STAGE_LOAD; ++i) {
    if (!RunFrame()) return false;
  }
  if (game.shell.gameState != STATE_STAGE_PLAY) return false;
  // The opening: the stage's pictures are decoded and drawn, the player lands.
  for (int i = 0; i < 60; ++i) {
    if (!RunFrame()) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool stage = false;
  double pace = 0.0;
  double hold = 0.0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--software-display") == 0) SetSoftwareRenderRequest(1);
    if (std::strcmp(argv[i], "--stage") == 0) stage = true;
    if (std::strcmp(argv[i], "--pace") == 0 && i + 1 < argc) pace = std::strtod(argv[++i], nullptr);
    if (std::strcmp(argv[i], "--hold") == 0 && i + 1 < argc) hold = std::strtod(argv[++i], nullptr);
  }
  FirstPresentClock clock;
  platform::SetClock(&clock);
  // The probe's user files stay in the folder it is started in, never the user's own.
  SetUserDataFolder("");
  if (StartGame() == -1) {
    std::fprintf(stderr, "startup_probe: the game did not start\n");
    return 1;
  }
  int frames = 0;
  while (!clock.noted && frames < 600 && RunFrame()) ++frames;
  bool ok = clock.noted;
  std::printf("cpu_s=%.4f wall_s=%.4f frames=%d start_rss_mb=%.1f", clock.cpu, clock.wall, frames, clock.rss);
  if (ok && stage) {
    ok = EnterFirstStage();
    std::printf(" stage_rss_mb=%.1f stage_anon_mb=%.1f stage_file_mb=%.1f stage_hwm_mb=%.1f",
                ok ? StatusMegabytes("VmRSS") : 0.0, StatusMegabytes("RssAnon"), StatusMegabytes("RssFile"),
                StatusMegabytes("VmHWM"));
  }
  if (ok && pace > 0.0) {
    const double cpuStart = ProcessCpuSeconds(), start = MonotonicSeconds();
    int paced = 0;
    while (MonotonicSeconds() - start < pace && RunFrame()) ++paced;
    const double wall = MonotonicSeconds() - start;
    std::printf(" pace_fps=%.2f pace_cpu_pct=%.1f", paced / wall, (ProcessCpuSeconds() - cpuStart) / wall * 100.0);
  }
  std::printf("\n");
  std::fflush(stdout);
  for (const uint32_t until = clock.Milliseconds() + static_cast<uint32_t>(hold * 1000.0);
       ok && static_cast<int32_t>(until - clock.Milliseconds()) > 0 && RunFrame();) {
  }
  EndGame();
  platform::SetClock(nullptr);
  return ok ? 0 : 1;
}
