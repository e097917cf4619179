#pragma once

#include <functional>
#include <type_traits>

// A routine one subsystem lends another when the program is built. It has no
// empty state: a part that leaves one out does not compile.
template <typename Signature> class Routine : public std::function<Signature>
{
  public:
    template <typename Callable>
    requires std::is_constructible_v<std::function<Signature>, Callable> Routine(Callable callable)
        : std::function<Signature>(std::move(callable))
    {}
};
