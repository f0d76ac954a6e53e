// Movies played into graphs: the movie handles and records, opening and closing, the frame
// update that brings the newest decoded picture into a graph before it is drawn, play and
// pause, and the hooks of the window (activation) and of display changes.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/movie/movie.h"
#include "runtime/image/color_format.h"
#include "runtime/image/graph_image.h"
#include "runtime/core/handle_table.h"
#include "runtime/image/graph_table.h"
#include "runtime/image/movie_record.h"
#include "runtime/image/rect.h"

namespace rt {

constexpr int kMovieSlots = 100;

struct MovieState {
  HandleTable<MovieRecord> table{kHandleTypeMovie, kMovieSlots};
};

MovieState& GetMovieState();

// A new movie handle with the frame size written through the pointers, or -1 (logged).
int OpenMovieToGraph(const char* path, int* width, int* height, int surfaceMode);
// Closes the movie bound to the graph; 0 for a graph without one, -1 for a bad handle.
int CloseMovieToGraph(int graph);
// Closes a movie by its own handle (a movie whose graph could not be made); -1 for a bad one.
int CloseMovie(int movie);
MovieRecord* GetMovieRecord(int movie);
// Brings the newest due frame into the graph. Unforced, it never waits and asks at most
// once per screen flip and 17 ms; forced, it lets the decoder catch up first.
int UpdateMovieToGraph(int graph, int force);
int PlayMovieToGraph(int graph);
int PauseMovieToGraph(int graph);
int ResumeAllMovies();
int PauseAllMovies();
int ReleaseAllMovieStreams();
int ReopenAllMovies();
// Closes every movie (runtime shut-down; tests).
void CloseAllMovies();

// The byte source over a game-data file, read through the stream-function table (so a
// movie inside an archive plays in place). Null when the path does not open.
std::unique_ptr<platform::MovieByteSource> OpenMovieByteSource(const char* path);

}  // namespace rt
