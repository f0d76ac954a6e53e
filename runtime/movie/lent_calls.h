// The calls the movies lend the graphs, which lie below them: a movie opened for a new graph
// and closed with it.
#pragma once

namespace rt {

// Fills the graph table's movie entries (openMovie, closeMovie, closeMovieToGraph).
void LendMovieCalls();

}  // namespace rt
