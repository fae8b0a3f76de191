// The window program's side: it draws for itself.
#include "app/window_part.hpp"

namespace hm {

std::optional<int> handOverToWindowProgram(int, char**) {
    return std::nullopt;
}

}  // namespace hm
