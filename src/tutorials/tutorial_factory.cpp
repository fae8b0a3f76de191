/*
 * Maps script names to the classes that carry them out. Both lookups walk the one table
 * `kScripts`, so a name reported as present is also one that can be added.
 */
#include "tutorials/tutorial_factory.hpp"

#include "platform/game_object.hpp"
#include "tutorials/tutorial1.hpp"
#include "tutorials/tutorial10.hpp"
#include "tutorials/tutorial2.hpp"
#include "tutorials/tutorial2a.hpp"
#include "tutorials/tutorial3.hpp"
#include "tutorials/tutorial4.hpp"
#include "tutorials/tutorial4a.hpp"
#include "tutorials/tutorial5.hpp"
#include "tutorials/tutorial6.hpp"
#include "tutorials/tutorial7.hpp"
#include "tutorials/tutorial8.hpp"

namespace hm {
namespace {

// Gives each class a function of the same signature, so that different types fit in one table of
// plain pointers.
template <class T>
Tutorial* make(GameObject& o) {
    return &o.add<T>();
}

struct Script {
    std::string_view name;
    Tutorial* (*add)(GameObject&);
};

// A new script needs a row here, or its name is not found.
constexpr Script kScripts[] = {
    {"Tutorial1", &make<Tutorial1>},   {"Tutorial2", &make<Tutorial2>},
    {"Tutorial2a", &make<Tutorial2a>}, {"Tutorial3", &make<Tutorial3>},
    {"Tutorial4a", &make<Tutorial4a>}, {"Tutorial5", &make<Tutorial5>},
    {"Tutorial7", &make<Tutorial7>},   {"Tutorial8", &make<Tutorial8>},
    {"Tutorial4", &make<Tutorial4>},   {"Tutorial6", &make<Tutorial6>},
    {"Tutorial10", &make<Tutorial10>},
};

}  // namespace

// Whole names are compared, case included: "Tutorial2" does not match "Tutorial2a".
Tutorial* addTutorialScript(GameObject& object, std::string_view name) {
    for (const Script& s : kScripts)
        if (s.name == name) return s.add(object);
    return nullptr;
}

}  // namespace hm

namespace hm {

bool hasTutorialScript(std::string_view name) {
    for (const Script& s : kScripts)
        if (s.name == name) return true;
    return false;
}

}  // namespace hm
