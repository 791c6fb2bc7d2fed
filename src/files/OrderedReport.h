#pragma once
// Outcomes told in the order their files were given, though some are known
// only later: a file that waits (its save pending in a batch) holds back the
// outcomes of every file after it until it has ended.

#include <deque>
#include <optional>
#include <utility>

namespace sveltra {

template <typename Outcome>
class OrderedReport {
public:
    // A file whose outcome comes later (SettleFirst, SettleLast); `sofar` is
    // what is known of it already, when anything is.
    void Wait() { slots_.emplace_back(); }
    void Wait(Outcome sofar) { slots_.emplace_back().outcome.emplace(std::move(sofar)); }
    // A file whose outcome is known now.
    void Add(Outcome outcome)
    {
        Slot& slot = slots_.emplace_back();
        slot.state = State::Ready;
        slot.outcome.emplace(std::move(outcome));
    }
    // The first file still waiting has ended: `settle(std::optional<Outcome>&)`
    // turns what Wait was given into the outcome to tell, or into nothing
    // when the caller has told it itself. False when no file waits.
    template <typename Settle>
    bool SettleFirst(Settle settle)
    {
        return SettleAt(FirstWaiting(), settle);
    }
    // The same for the file that began waiting last.
    template <typename Settle>
    bool SettleLast(Settle settle)
    {
        return SettleAt(LastWaiting(), settle);
    }

    // Hands the outcomes before the first waiting file to `tell`, in order,
    // each once (one that `tell` raises at counts as told).
    template <typename Tell>
    void TellReady(Tell tell)
    {
        while (!slots_.empty() && slots_.front().state != State::Waiting) {
            if (!slots_.front().outcome) {
                slots_.pop_front();
                continue;
            }
            Outcome outcome = std::move(*slots_.front().outcome);
            slots_.pop_front();
            tell(std::move(outcome));
        }
    }
    // Hands every outcome known to `tell`, in order, and forgets the files
    // still waiting (a batch that dropped them).
    template <typename Tell>
    void TellAll(Tell tell)
    {
        std::deque<Slot> taken = std::exchange(slots_, {}); // "slots" is a word Qt's headers take
        for (Slot& slot : taken)
            if (slot.state == State::Ready && slot.outcome) tell(std::move(*slot.outcome));
    }
    bool Empty() const { return slots_.empty(); }
    bool AnyWaiting() const { return FirstWaiting() != slots_.end(); }
    // Forgets everything, waiting files included.
    void Clear() { slots_.clear(); }

private:
    enum class State { Waiting, Ready };
    struct Slot {
        State state = State::Waiting;
        std::optional<Outcome> outcome; // nothing: told elsewhere
    };
    using Iterator = typename std::deque<Slot>::iterator;
    using ConstIterator = typename std::deque<Slot>::const_iterator;

    ConstIterator FirstWaiting() const
    {
        for (auto it = slots_.begin(); it != slots_.end(); ++it)
            if (it->state == State::Waiting) return it;
        return slots_.end();
    }
    Iterator FirstWaiting()
    {
        for (auto it = slots_.begin(); it != slots_.end(); ++it)
            if (it->state == State::Waiting) return it;
        return slots_.end();
    }
    Iterator LastWaiting()
    {
        for (auto it = slots_.rbegin(); it != slots_.rend(); ++it)
            if (it->state == State::Waiting) return std::prev(it.base());
        return slots_.end();
    }
    template <typename Settle>
    bool SettleAt(Iterator slot, Settle& settle)
    {
        if (slot == slots_.end()) return false;
        settle(slot->outcome);
        slot->state = State::Ready;
        return true;
    }

    std::deque<Slot> slots_;
};

} // namespace sveltra
