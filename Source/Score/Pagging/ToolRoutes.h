// A table from palette tools to what they do: each route holds a range of
// tool ids and its action. The palette selects one main tool at a time, so
// a click looks up the one route of that tool instead of asking every
// action in turn whether the tool is its own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <span>

namespace qv {

template <class Action>
struct ToolRoute {
    int nFirst;
    int nLast;
    Action action;
};

// Whether the routes are sorted by tool and no two share a tool; tables
// check it at compile time.
template <class Action, std::size_t N>
constexpr bool AreToolRoutesOrdered(const ToolRoute<Action> (&routes)[N])
{
    for (std::size_t i = 0; i < N; ++i) {
        if (routes[i].nFirst > routes[i].nLast || (i > 0 && routes[i - 1].nLast >= routes[i].nFirst))
            return false;
    }
    return true;
}

// The route of the tool; null when no route holds it.
template <class Action>
const ToolRoute<Action>* FindToolRoute(std::span<const ToolRoute<Action>> routes, int nTool)
{
    const auto pRoute = std::upper_bound(routes.begin(), routes.end(), nTool,
                                         [](int nId, const ToolRoute<Action>& route) { return nId < route.nFirst; });
    if (pRoute == routes.begin() || nTool > std::prev(pRoute)->nLast)
        return nullptr;
    return &*std::prev(pRoute);
}

} // namespace qv
