// A movie's record as the graphs read it when a frame is handed over into a graph, and the
// graphs' halves of that hand-over. The movies (runtime/movie/) keep the records in their
// handle table and fill them; the graphs below them only read them.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/movie/movie.h"
#include "runtime/image/graph_image.h"
#include "runtime/image/graph_table.h"
#include "runtime/image/rect.h"

namespace rt {

constexpr int kMoviePathSize = 260;

// Surface modes: how the frames are kept.
constexpr int kMovieModePlain = 0;    // the standard format of the screen's depth
constexpr int kMovieModeOverlay = 1;  // an overlay surface; never available here
constexpr int kMovieModeRgb24 = 2;    // 24-bit RGB, converted into the graph at each frame

// The frame kind of a frame that must go through the conversion blitter.
constexpr int kMovieFrameConverted = 2;

struct MovieRecord {
  uint32_t check = 0;
  RECT sampleRect{};                              // where the picture lies in the frame
  // Null between a release and a re-open. Shared, so that a forced update that lets the
  // library lock go while the decoder catches up keeps it alive if the movie is closed then.
  std::shared_ptr<platform::MovieDecoder> stream;
  int64_t timePerFrame = 0;                       // microseconds
  int64_t startTime = 0;                          // the runtime clock at open, microseconds
  int64_t lastFlipCount = -1;                     // at the last frame update
  int32_t lastUpdateTime = -1;                    // milliseconds
  int64_t stopPosition = 0;                       // microseconds, 0 when unknown
  int32_t systemMemory = 1;
  int32_t width = 0, height = 0;
  int32_t running = 0;
  int32_t ended = 0;                              // played to its end since the last play
  int32_t surfaceMode = kMovieModePlain;
  int64_t savedTime = 0;                          // kept across a display change
  int32_t tempCopy = 0;                           // never set: archives are read in place
  char path[kMoviePathSize] = {};
  int32_t updatePending = 0;
  // The frame buffer, in the format the frames are kept in.
  GraphImage frame{};
  int32_t frameKind = kMovieModePlain;
  int32_t alphaHalf = 0;                          // colour in the left, alpha in the right half
  int32_t overlay = 0;
};

// The graph layer's halves of the frame hand-over.
int TransferMovieFrameToSurface2D(const MovieRecord* movie, GraphRecord* graph);
// Where the movie's frames can be written straight into the graph's own store, with no copy
// through the movie's frame buffer: the first row, with the store's pitch through pitch.
// Null when the store keeps another format, is a device surface, or does not hold the whole
// frame.
uint8_t* MovieFrameStoreRows(const MovieRecord* movie, const GraphRecord* graph, int* pitch);
// After a frame was written into the store MovieFrameStoreRows gave: the image's derived
// tables and colour key follow the new pixels.
int MovieFrameWrittenToStore(const MovieRecord* movie, GraphRecord* graph);

}  // namespace rt
