/*
 * Opens the "UnitBTip" tip through the camera when the script begins.
 */
#include "tutorials/tutorial8.hpp"

namespace hm {

void Tutorial8::begin() {
    camera("ShowTip", std::string("UnitBTip"));
}

}  // namespace hm
