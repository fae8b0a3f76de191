#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace hm {

// One convention for every load or open that can fail on the world outside the program: level
// files, level resources, the game settings file, the settings store and the profile folder, the
// game window.
//
// Each returns Expected<T>: the value, or a Failure whose message is one line saying what could
// not be had and why, with the file (and line) first when there is one, as in
// "data/levels/level-012.json:7: \"cells\" must be a list". Such a failure is never thrown out
// of those functions. Game code keeps or logs the message and goes on (DataManager.loadError);
// code that cannot go on without the value calls value(), which throws LoadError with the same
// message, and only the program's edge (main(), which prints "hexmachina: <message>" and exits
// with 2) and the tests catch it. Other exceptions are faults of the program itself.
struct Failure {
    std::string message;
};

class LoadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

template <class T>
class [[nodiscard]] Expected {
  public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Expected(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    // The failure's message; empty when there is a value.
    const std::string& error() const {
        static const std::string none;
        return ok() ? none : std::get<1>(state_).message;
    }

    T& value() & {
        checked();
        return std::get<0>(state_);
    }
    const T& value() const& {
        checked();
        return std::get<0>(state_);
    }
    T&& value() && {
        checked();
        return std::move(std::get<0>(state_));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

  private:
    void checked() const {
        if (!ok()) throw LoadError(std::get<1>(state_).message);
    }

    std::variant<T, Failure> state_;
};

}  // namespace hm
