// Names the contents of an object's data as they are now, so that a reader
// that handed it bytes can later tell whether it still holds them.
//
// The owner keeps a ChangeCounter and moves it at every writable access to
// the data (an accessor returning a writable pointer or span) and in every
// operation that writes it, or, where a writable access is too frequent to
// pay for that, notes the access and moves the counter before its next
// stamp is given out. Every counter of the process has its own serial
// number, so a stamp of one owner never matches another's, even one made at
// the same address after the first was destroyed. While the stamp stands
// still, the data are as they were.
#pragma once

#include <cstdint>

struct ChangeStamp {
    std::uint64_t owner = 0; // 0: no owner's
    std::uint64_t change = 0;
    bool operator==(const ChangeStamp&) const = default;
};

class ChangeCounter {
public:
    ChangeCounter();
    ChangeCounter(const ChangeCounter&) = delete;
    ChangeCounter& operator=(const ChangeCounter&) = delete;

    void Move() { ++change_; }
    std::uint64_t Count() const { return change_; }
    ChangeStamp Stamp() const { return {serial_, change_}; }

private:
    std::uint64_t serial_;
    std::uint64_t change_ = 0;
};
