#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/arg.hpp"
#include "platform/component.hpp"
#include "platform/intern.hpp"

namespace hm {

// Game logic attached to an object. The scene calls the lifecycle hooks; other objects reach a
// behaviour only through named messages, which run whether the behaviour is enabled or not.
class Behaviour : public Component {
public:
    using Handler = std::function<void(Behaviour&, const Arg&)>;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(GameObject& /*other*/) {}

    // Runs every handler of this behaviour registered under the name.
    bool receive(NameId message, const Arg& arg);

protected:
    template <class B, class... A>
    void on(std::string_view name, void (B::*fn)(A...)) {
        static_assert(std::is_base_of_v<Behaviour, B>);
        static_assert(sizeof...(A) <= 1, "a message carries at most one argument");
        handlers_.push_back({internName(name), [fn](Behaviour& self, const Arg& arg) {
                                 auto& b = static_cast<B&>(self);
                                 if constexpr (sizeof...(A) == 0) {
                                     (void)arg;
                                     (b.*fn)();
                                 } else {
                                     (b.*fn)(convert<std::decay_t<A>...>(arg));
                                 }
                             }});
    }

    // A handler that is not a member function, e.g. one shared by many message names.
    void onMessage(std::string_view name, Handler fn) {
        handlers_.push_back({internName(name), std::move(fn)});
    }

    void onEnabledChanged() override;

private:
    friend class GameObject;
    friend class Scene;

    template <class T>
    static T convert(const Arg& arg) {
        if constexpr (std::is_same_v<T, int>) return argInt(arg);
        else if constexpr (std::is_same_v<T, float>) return argFloat(arg);
        else if constexpr (std::is_same_v<T, bool>) return argInt(arg) != 0;
        else if constexpr (std::is_same_v<T, std::string>) return argText(arg);
        else if constexpr (std::is_same_v<T, SidePattern>) return argPattern(arg);
        else if constexpr (std::is_same_v<T, ObjectRef>) return argRef(arg);
        else static_assert(sizeof(T) == 0, "unsupported message argument type");
    }

    struct Entry {
        NameId id;
        Handler fn;
    };
    std::vector<Entry> handlers_;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // onEnable ran without a matching onDisable
};

}  // namespace hm
