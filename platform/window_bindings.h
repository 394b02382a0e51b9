#pragma once
// Objects bound to windows, for window procedures that find their object on every
// message. A window property would do, but under Wine every property read is a round
// trip to the window server; the binding is kept in memory beside any property set.
#include <windows.h>

#include <iterator>
#include <unordered_map>

template <class T>
class WindowBindings {
public:
    void Bind(HWND hwnd, T* object) { bound_[hwnd] = object; }
    void Unbind(HWND hwnd) { bound_.erase(hwnd); }
    // Drops every binding to object, wherever it is bound.
    void UnbindObject(const T* object)
    {
        for (auto it = bound_.begin(); it != bound_.end();)
            it = it->second == object ? bound_.erase(it) : std::next(it);
    }
    T* Find(HWND hwnd) const
    {
        auto found = bound_.find(hwnd);
        return found == bound_.end() ? nullptr : found->second;
    }

private:
    std::unordered_map<HWND, T*> bound_;
};
