/*
 * Opens the "SpeedPlayTip" tip at the start; no steps follow.
 */
#include "tutorials/tutorial5.hpp"

namespace hm {

void Tutorial5::begin() {
    camera("ShowTip", std::string("SpeedPlayTip"));
}

}  // namespace hm
