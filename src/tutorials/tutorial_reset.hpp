#pragma once

namespace hm {

class Scene;

// Puts a stepped or played machine back to its starting picture without leaving the tutorial:
// the run controller's own stop (which keeps the tutorial's handlers as they are), every module
// back on the cell and in the turn of its snapshot, every cargo block gone and a fresh one on
// every generator. The blocks are gone from queries at once, so the generators see their cells
// empty in the same frame.
void tutorialReset(Scene& scene);

}  // namespace hm
