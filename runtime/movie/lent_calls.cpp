/*
 * Points the graph device hooks at the movie functions, so graphs open and close their movies
 * through them.
 */
#include "runtime/movie/lent_calls.h"

#include "runtime/image/graph_table.h"
#include "runtime/movie/movie.h"

namespace rt {

void LendMovieCalls() {
  GraphDeviceHooks& h = GetGraphDeviceHooks();
  h.openMovie = OpenMovieToGraph;
  h.closeMovie = CloseMovie;
  h.closeMovieToGraph = CloseMovieToGraph;
}

}  // namespace rt
